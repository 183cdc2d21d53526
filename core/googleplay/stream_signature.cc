/*
 * Supplies the computed parts of a signed stream request. The salt is drawn first, and the same
 * salt must go into the signature and the request, since the signature covers it.
 */
#include "core/googleplay/stream_signature.h"

#include <cstdlib>
#include <memory>

#include "core/base/encoding.h"
#include "core/base/hmac_sha1.h"
#include "core/base/random.h"
#include "core/googleplay/google_music_settings.h"

namespace Tulk {

bool isAllAccessId(std::string const& id) {
  return id.find('-') == std::string::npos;
}

std::string streamSalt() { return randomAlphanumeric(12); }

std::string streamSignature(std::string const& salt, std::string const& id) {
  std::string const clientKey = currentGoogleMusicSettings().clientKey;
  // The id comes first here, although the parameters name the salt first: id "T1" and salt "ab"
  // sign "T1ab".
  std::string const message = id + salt;
  unsigned char digest[20];
  // The digest's work buffers live for this call only.
  std::unique_ptr<HmacSha1> hmac(new HmacSha1);
  hmac->compute(reinterpret_cast<unsigned char const*>(message.data()),
                static_cast<int>(message.size()),
                reinterpret_cast<unsigned char const*>(clientKey.data()),
                static_cast<int>(clientKey.size()), digest);
  std::size_t length = 0;
  char* encoded = base64Encode(digest, sizeof digest, &length);
  // A failed encoding gives an empty signature.
  if (!encoded) return std::string();
  std::string signature(encoded, length);
  std::free(encoded);
  // The 20 digest bytes encode to 28 characters, the last of them padding that becomes '.'.
  for (char& c : signature) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
    else if (c == '=') c = '.';
  }
  return signature;
}

}  // namespace Tulk
