// The text comparison of every sort: one leading article or space is
// ignored, empty texts go last, and the rest is compared by the user's
// locale (an ICU collator at tertiary strength).
//
// Texts are read as UTF-8; ill-formed sequences count as U+FFFD, so any
// byte strings still compare in a strict weak order.
//
// Thread safety: all operations are reentrant and may be called from any
// thread (each thread compares with its own collator).
#ifndef TULK_CORE_MODEL_MUSIC_SORT_H_
#define TULK_CORE_MODEL_MUSIC_SORT_H_

#include <string>

namespace Tulk {

class MusicSort {
 public:
  // The text without the first matching prefix of " ", "an ", "a ", "the ",
  // "An ", "A ", "The " (exact bytes); unchanged when none matches.
  static std::string strip(std::string const& text);

  // Whether a sorts strictly before b.
  static bool lowerThan(std::string const& a, std::string const& b);

  // Locale comparison of two texts as they are (no stripping, no special
  // rule for empty texts): negative, 0 or positive.
  static int collate(std::string const& a, std::string const& b);

  // Bytes whose byte-wise order (std::string's) is collate's order; used to
  // sort many texts without comparing each pair with the collator.
  static std::string collationKey(std::string const& text);

  // The locale the collator follows: LC_ALL, LC_COLLATE, then LANG; the
  // root order for "C", "POSIX" or none.
  static std::string collationLocaleName();
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_MUSIC_SORT_H_
