// SHA-1 (FIPS 180-1). One object hashes one message at a time: reset,
// update as often as needed, final, then getHash. final wipes the working
// state, so reset before hashing again.

#ifndef TULK_CORE_BASE_SHA1_H_
#define TULK_CORE_BASE_SHA1_H_

#include <cstddef>
#include <cstdint>

namespace Tulk {

class Sha1 {
 public:
  static const std::size_t kDigestSize = 20;

  Sha1();
  ~Sha1();

  void reset();
  void update(unsigned char const* data, std::size_t length);
  void final();
  void getHash(unsigned char* digest) const;

 private:
  void transform(unsigned char const* block);

  std::uint32_t _state[5];
  std::uint32_t _lengthLow;   // message length in bits, low half
  std::uint32_t _lengthHigh;  // and high half
  unsigned char _buffer[64];
  unsigned char _digest[kDigestSize];
  std::uint32_t _work[16];
};

}  // namespace Tulk

#endif  // TULK_CORE_BASE_SHA1_H_
