/*
 * Computes a keyed digest by running the inherited SHA-1 state through two passes, with an extra
 * one first for long keys. Pads and hash state are members, so one object serves one compute at a
 * time.
 */
#include "core/base/hmac_sha1.h"

#include <cstring>

namespace Tulk {

void HmacSha1::compute(unsigned char const* text, int textLength,
                       unsigned char const* key, int keyLength,
                       unsigned char* digest) {
  unsigned char keyBlock[64];
  // Zero fill pads short keys; a hashed key fills 20 bytes and leaves 44 zeros.
  std::memset(keyBlock, 0, sizeof keyBlock);
  std::memset(_innerPad, 0x36, sizeof _innerPad);
  std::memset(_outerPad, 0x5c, sizeof _outerPad);

  if (keyLength > 64) {
    reset();
    update(key, static_cast<std::size_t>(keyLength));
    final();
    getHash(keyBlock);
  } else if (keyLength > 0) {
    std::memcpy(keyBlock, key, static_cast<std::size_t>(keyLength));
  }
  for (int i = 0; i < 64; ++i) {
    // A key byte 0x01 turns the pads into 0x37 and 0x5d.
    _innerPad[i] ^= keyBlock[i];
    _outerPad[i] ^= keyBlock[i];
  }

  unsigned char innerDigest[kDigestSize];
  reset();
  update(_innerPad, sizeof _innerPad);
  if (textLength > 0) update(text, static_cast<std::size_t>(textLength));
  final();
  getHash(innerDigest);

  reset();
  update(_outerPad, sizeof _outerPad);
  update(innerDigest, sizeof innerDigest);
  final();
  getHash(digest);

  std::memset(keyBlock, 0, sizeof keyBlock);
}

}  // namespace Tulk
