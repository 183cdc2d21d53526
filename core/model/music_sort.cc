/*
 * Orders texts with an ICU collator picked from the environment. One prototype is made at first
 * use, so later changes to the environment have no effect, and each thread works on its own clone.
 * lowerThan strips both texts and hands them to collate; collationKey turns a text into bytes of
 * the same order. Without a collator both collate and collationKey fall back to plain byte order,
 * so they still agree.
 */
#include "core/model/music_sort.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace Tulk {

namespace {

std::string localeFromEnvironment() {
  char const* names[] = {"LC_ALL", "LC_COLLATE", "LANG"};
  for (char const* name : names) {
    char const* value = std::getenv(name);
    // A variable set to an empty text counts as unset, and the next one is tried.
    if (value && *value) return value;
  }
  return std::string();
}

// The process-wide collator, made once; each thread compares with its own
// clone because a collator's compare is not promised to be reentrant.
icu::Collator const* prototypeCollator() {
  static std::unique_ptr<icu::Collator> const prototype = [] {
    std::string name = MusicSort::collationLocaleName();
    icu::Locale locale = name.empty() ? icu::Locale::getRoot()
                                      : icu::Locale::createCanonical(name.c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
      // ICU calls return at once when handed a failed status, so it is reset before the root
      // locale is tried.
      status = U_ZERO_ERROR;
      collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (collator) collator->setStrength(icu::Collator::TERTIARY);
    return collator;
  }();
  return prototype.get();
}

// Null when no prototype could be made; callers must check.
icu::Collator* threadCollator() {
  thread_local std::unique_ptr<icu::Collator> collator;
  if (!collator) {
    icu::Collator const* prototype = prototypeCollator();
    if (prototype) collator.reset(prototype->clone());
  }
  return collator.get();
}

// Ill-formed UTF-8 becomes U+FFFD, the same way for every caller, which
// keeps the order a strict weak one.
icu::UnicodeString fromUtf8(std::string const& text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(),
                                                       static_cast<int32_t>(text.size())));
}

}  // namespace

std::string MusicSort::collationLocaleName() {
  std::string name = localeFromEnvironment();
  // Cut before the comparison below: "de_DE.UTF-8" becomes "de_DE", and "C.UTF-8" becomes "C",
  // which then counts as no locale.
  std::string::size_type cut = name.find_first_of(".@");
  if (cut != std::string::npos) name.erase(cut);
  if (name == "C" || name == "POSIX") name.clear();
  return name;
}

// Removes one prefix at most: "The A Team" becomes "A Team", and "The " becomes an empty text.
std::string MusicSort::strip(std::string const& text) {
  static char const* const toStrip[] = {" ", "an ", "a ", "the ", "An ", "A ", "The "};
  for (char const* prefix : toStrip) {
    std::size_t length = std::strlen(prefix);
    if (text.size() >= length && text.compare(0, length, prefix) == 0)
      return text.substr(length);
  }
  return text;
}

int MusicSort::collate(std::string const& a, std::string const& b) {
  icu::Collator* collator = threadCollator();
  if (!collator) return a.compare(b);
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult result = collator->compare(fromUtf8(a), fromUtf8(b), status);
  if (U_FAILURE(status)) return a.compare(b);
  return result;
}

std::string MusicSort::collationKey(std::string const& text) {
  icu::Collator* collator = threadCollator();
  if (!collator) return text;
  icu::UnicodeString unicode = fromUtf8(text);
  uint8_t buffer[256];
  // getSortKey returns the length the whole key needs even when the buffer is too small, so a
  // result above 256 tells the size for the second call.
  int32_t length = collator->getSortKey(unicode, buffer, sizeof buffer);
  if (length <= static_cast<int32_t>(sizeof buffer)) {
    // The key ends in a 0 byte, which adds nothing to the order.
    return std::string(reinterpret_cast<char const*>(buffer),
                       length > 0 ? static_cast<std::size_t>(length - 1) : 0);
  }
  std::string key(static_cast<std::size_t>(length), '\0');
  collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(&key[0]), length);
  key.resize(static_cast<std::size_t>(length - 1));
  return key;
}

bool MusicSort::lowerThan(std::string const& a, std::string const& b) {
  // Tested first, so two empty texts are not lower than each other, as a strict order requires.
  // Emptiness is judged before stripping: "The " is not empty here, yet is compared as an empty
  // text. "The Bell" sorts before "Cat" because "Bell" does.
  if (a.empty()) return false;
  if (b.empty()) return true;
  return collate(strip(a), strip(b)) < 0;
}

}  // namespace Tulk
