// Turns the service's compact array notation into JSON that a standard
// parser accepts. The service leaves elided array elements out (",,", "[,",
// ",]"); each gap becomes the number 0, and an empty array "[]" becomes 0
// too. Text inside JSON strings is left as it is, so a title such as "a,,b"
// or "[]" reaches the song unchanged.
//
// Thread safety: a pure function.

#ifndef TULK_CORE_GOOGLEPLAY_ANSWER_PATCH_H_
#define TULK_CORE_GOOGLEPLAY_ANSWER_PATCH_H_

#include <string>

namespace Tulk {

// Four passes in this order: ",," -> ",0,", "[," -> "[0,", ",]" -> ",0]",
// "[]" -> "0". Each pass goes on searching from where its last replacement
// began, so "[1,,,2]" gives "[1,0,0,2]" and "[[[]]]" gives "[[0]]".
std::string patchJsArrayAnswer(std::string const& text);

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_ANSWER_PATCH_H_
