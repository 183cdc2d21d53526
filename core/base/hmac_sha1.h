// HMAC (RFC 2104) over SHA-1 with a 64-byte block; a key longer than the
// block is hashed first. The text is streamed through the digest, so it may
// be of any length.

#ifndef TULK_CORE_BASE_HMAC_SHA1_H_
#define TULK_CORE_BASE_HMAC_SHA1_H_

#include "core/base/sha1.h"

namespace Tulk {

class HmacSha1 : public Sha1 {
 public:
  // Writes the 20-byte HMAC-SHA1 of the text under the key into digest.
  void compute(unsigned char const* text, int textLength,
               unsigned char const* key, int keyLength, unsigned char* digest);

 private:
  unsigned char _innerPad[64];
  unsigned char _outerPad[64];
};

}  // namespace Tulk

#endif  // TULK_CORE_BASE_HMAC_SHA1_H_
