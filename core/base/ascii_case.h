// Letter case of ASCII alone: for names that must fold the same way on
// every machine and need no locale (account addresses, file names derived
// from them). Other bytes are left as they are, so the length never changes.
// Thread safety: a pure function.

#ifndef TULK_CORE_BASE_ASCII_CASE_H_
#define TULK_CORE_BASE_ASCII_CASE_H_

#include <string>

namespace Base {

// text with A-Z as a-z.
inline std::string asciiLowercase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace Base

#endif  // TULK_CORE_BASE_ASCII_CASE_H_
