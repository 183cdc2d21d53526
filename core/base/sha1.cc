/*
 * Hashes a message in 64-byte blocks. update collects bytes in _buffer and passes each full block
 * to transform, which folds it into the five words of _state. final pads through update itself,
 * writes the digest and then clears the state, so a new message needs reset first.
 */
#include "core/base/sha1.h"

#include <cstring>

namespace Tulk {

namespace {

// bits must stay within 1 to 31, since a shift by 32 is undefined.
inline std::uint32_t rotl(std::uint32_t value, int bits) {
  return (value << bits) | (value >> (32 - bits));
}

}  // namespace

Sha1::Sha1() { reset(); }

Sha1::~Sha1() { reset(); }

void Sha1::reset() {
  _state[0] = 0x67452301;
  _state[1] = 0xEFCDAB89;
  _state[2] = 0x98BADCFE;
  _state[3] = 0x10325476;
  _state[4] = 0xC3D2E1F0;
  _lengthLow = 0;
  _lengthHigh = 0;
  std::memset(_buffer, 0, sizeof _buffer);
  std::memset(_work, 0, sizeof _work);
}

void Sha1::transform(unsigned char const* block) {
  std::uint32_t w[80];
  for (int i = 0; i < 16; ++i) {
    w[i] = (std::uint32_t(block[4 * i]) << 24) |
           (std::uint32_t(block[4 * i + 1]) << 16) |
           (std::uint32_t(block[4 * i + 2]) << 8) | std::uint32_t(block[4 * i + 3]);
    _work[i] = w[i];
  }
  // Each further word mixes four earlier ones, so the 16 block words grow to 80, one per round.
  for (int i = 16; i < 80; ++i)
    w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

  std::uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3],
                e = _state[4];
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    std::uint32_t const t = rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = t;
  }
  _state[0] += a;
  _state[1] += b;
  _state[2] += c;
  _state[3] += d;
  _state[4] += e;
}

void Sha1::update(unsigned char const* data, std::size_t length) {
  // The length counts bits, so this is the fill of _buffer: after 70 bytes, 560 >> 3 is 70, and 70
  // & 63 gives 6.
  std::size_t used = (_lengthLow >> 3) & 63;
  std::uint64_t bits = (std::uint64_t(_lengthHigh) << 32 | _lengthLow) +
                       (std::uint64_t(length) << 3);
  _lengthLow = std::uint32_t(bits);
  _lengthHigh = std::uint32_t(bits >> 32);

  if (used + length < 64) {
    std::memcpy(_buffer + used, data, length);
    return;
  }
  std::size_t const first = 64 - used;
  std::memcpy(_buffer + used, data, first);
  transform(_buffer);
  std::size_t i = first;
  // With used 6 and length 200, first is 58; the blocks at 58 and 122 are hashed directly and the
  // last 14 bytes stay in _buffer.
  for (; i + 64 <= length; i += 64) transform(data + i);
  std::memcpy(_buffer, data + i, length - i);
}

void Sha1::final() {
  // Saved before padding, because update counts the padding too. A 3-byte message gets 0x80, 52
  // zeros and these 8 bytes, filling one block of 64.
  unsigned char lengthBytes[8];
  for (int i = 0; i < 4; ++i) {
    lengthBytes[i] = static_cast<unsigned char>(_lengthHigh >> (24 - 8 * i));
    lengthBytes[4 + i] = static_cast<unsigned char>(_lengthLow >> (24 - 8 * i));
  }
  unsigned char const pad = 0x80;
  update(&pad, 1);
  unsigned char const zero = 0;
  while (((_lengthLow >> 3) & 63) != 56) update(&zero, 1);
  update(lengthBytes, 8);
  // Words are written high byte first: byte 5 comes from _state[1], shifted right by 16.
  for (int i = 0; i < 20; ++i)
    _digest[i] = static_cast<unsigned char>(_state[i >> 2] >> (24 - 8 * (i & 3)));
  // Wipe the working data; the digest stays for getHash.
  std::memset(_buffer, 0, sizeof _buffer);
  std::memset(_work, 0, sizeof _work);
  std::memset(_state, 0, sizeof _state);
  _lengthLow = _lengthHigh = 0;
}

void Sha1::getHash(unsigned char* digest) const {
  std::memcpy(digest, _digest, kDigestSize);
}

}  // namespace Tulk
