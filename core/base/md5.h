// MD5 (RFC 1321), as the Last.fm client signs its calls.

#ifndef TULK_CORE_BASE_MD5_H_
#define TULK_CORE_BASE_MD5_H_

#include <string>

namespace Tulk {

// The MD5 digest of the string's bytes as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string const& text);

}  // namespace Tulk

#endif  // TULK_CORE_BASE_MD5_H_
