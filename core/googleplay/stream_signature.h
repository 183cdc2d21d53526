// The pieces of a signed stream request: which id parameter a song id
// travels under, the random salt and the signature over id and salt.
//
// Thread safety: pure functions apart from the process-wide random source.

#ifndef TULK_CORE_GOOGLEPLAY_STREAM_SIGNATURE_H_
#define TULK_CORE_GOOGLEPLAY_STREAM_SIGNATURE_H_

#include <string>

namespace Tulk {

// True for a catalogue id: no '-' in it (the empty id included).
bool isAllAccessId(std::string const& id);

// 12 characters from 0-9, A-Z and a-z, new for every request.
std::string streamSalt();

// HMAC-SHA1 of id followed by salt under the client key, base64 with '+',
// '/' and '=' turned into '-', '_' and '.': 28 characters.
// The key is the settings' client key.
std::string streamSignature(std::string const& salt, std::string const& id);

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_STREAM_SIGNATURE_H_
