// Text encodings for the web services: base64 and percent-encoding.

#ifndef TULK_CORE_BASE_ENCODING_H_
#define TULK_CORE_BASE_ENCODING_H_

#include <cstddef>
#include <string>

namespace Tulk {

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks) of the
// bytes. Returns a malloc'ed buffer of exactly 4 * ceil(length / 3)
// characters, not terminated, which the caller frees with free(); null when
// the allocation fails. *outLength is set in either case.
char* base64Encode(unsigned char const* data, std::size_t length,
                   std::size_t* outLength);

// A copy in which ASCII letters and digits stay and every other byte becomes
// "%" and two upper-case hexadecimal digits.
std::string urlEncode(std::string const& text);

}  // namespace Tulk

#endif  // TULK_CORE_BASE_ENCODING_H_
