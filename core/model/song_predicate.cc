/*
 * Builds the tests by which a song list is filtered: equal numbers, equal texts, words contained
 * in fields, and recently added songs. Each test is a function object that owns copies of what it
 * compares with, so it can outlive the arguments it was made from. Most are complete on
 * construction, but the one for the newest songs depends on the whole list and exists only after
 * analyze() has run its analyzer over the entries. The word search and the helpers for keeping
 * folded texts share the same lower-casing, so both give the same matches.
 */
#include "core/model/song_predicate.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>

#include "core/base/ascii_case.h"
#include "core/base/global_locale.h"
#include "core/contracts/i_preferences.h"
#include "core/contracts/settings_keys.h"

namespace Tulk {

namespace {

// Stands in where no song may pass; an empty Test would do the opposite, since operator() lets
// every song through when there is no function.
bool matchesNothing(ISong const&) { return false; }

// The lower-cased value of a field. The name fields keep a lower-cased
// companion, written with the value itself, which saves converting again
// per song and keystroke.
std::string loweredField(ISong const& song, std::string const& field,
                         std::string const& companion) {
  if (!companion.empty()) {
    std::string lowered = song.stringForKey(companion);
    // An empty companion says nothing about the field, so the field itself is then read and
    // converted.
    if (!lowered.empty()) return lowered;
  }
  return lowerForSearch(song.stringForKey(field));
}


// The n-th largest creation date (equal dates counted one by one), kept in a
// bounded min-heap during one pass over the list.
SongPredicate::Test newestTest(std::vector<SongEntry> const& entries, long n) {
  // Also keeps the heap from being empty at the top() call below.
  if (n < 1 || entries.empty()) return &matchesNothing;
  std::priority_queue<std::uint64_t, std::vector<std::uint64_t>,
                      std::greater<std::uint64_t>>
      newest;
  std::size_t const limit = static_cast<std::size_t>(n);
  // Example: n = 2 and dates 5, 9, 7 fill the heap with 5 and 9, then 7 replaces 5, which leaves 7
  // as threshold. With fewer than n entries the lowest date becomes the threshold and every song
  // listed passes.
  for (SongEntry const& entry : entries) {
    std::uint64_t date = entry.song() ? entry.song()->creationDate() : 0;
    if (newest.size() < limit) {
      newest.push(date);
    } else if (date > newest.top()) {
      newest.pop();
      newest.push(date);
    }
  }
  std::uint64_t const threshold = newest.top();
  // Songs that share the threshold date all pass, so more than n can match: dates 9, 7, 7 with n =
  // 2 let three through.
  return [threshold](ISong const& song) { return song.creationDate() >= threshold; };
}

}  // namespace

SongPredicate::SongPredicate(Test const& test, std::string const& fingerPrint)
    : _f(test), _fingerPrint(fingerPrint) {}

// The test stays empty until analyze() is called, and until then every song passes.
SongPredicate::SongPredicate(Analyzer const& analyzer,
                             std::string const& fingerPrint)
    : _analyzer(analyzer), _fingerPrint(fingerPrint) {}

SongPredicate::SongPredicate(std::string const& key, unsigned long long number)
    : _fingerPrint("EQUALS/" + key + "/" + std::to_string(number)) {
  std::uint64_t const wanted = number;
  _f = [key, wanted](ISong const& song) { return song.uintForKey(key) == wanted; };
}

SongPredicate::SongPredicate(std::string const& key, std::string const& text)
    : _key(key), _value(text), _fingerPrint("CONTAINS/" + key + "/" + text) {
  // An empty text leaves the predicate unset, matching everything. A text of spaces alone does set
  // a test, but one without words, which accepts every song too.
  if (!text.empty()) {
    _f = filterContainsFunction(key, text);
    _contains = true;
  }
}

// ASCII text maps to ASCII letters alone, so it skips the locale's
// conversion, which costs far more per field.
std::string lowerForSearch(std::string const& text) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass for
  // ASCII.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return Base::lowercase(text);
  return Base::asciiLowercase(text);
}

std::vector<std::string> searchWords(std::string const& text) {
  std::vector<std::string> words;
  std::string::size_type start = 0;
  // Example: "Foo  bar " gives "foo" and "bar"; the gap between the two spaces and the end after
  // the last one are empty pieces and are dropped.
  while (start <= text.size()) {
    std::string::size_type end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) words.push_back(Base::lowercase(text.substr(start, end - start)));
    start = end + 1;
  }
  return words;
}

std::string searchTextOf(ISong const& song, std::string const& field) {
  return loweredField(song, field, companionKeyFor(field));
}

SongPredicate::SongPredicate(std::string const& key, std::string const& value,
                             Matches const&) {
  // Compares the stored text as it is, without lower-casing, unlike the contains test.
  _f = [key, value](ISong const& song) { return song.stringForKey(key) == value; };
}

SongPredicate::Test filterContainsFunction(std::string const& key,
                                           std::string const& text) {
  std::vector<std::string> const words = searchWords(text);
  std::vector<std::string> fields;
  if (!key.empty()) {
    fields.push_back(key);
  } else {
    fields = {"artist", "album", "title", "genre"};
  }
  std::vector<std::string> companions;
  for (std::string const& field : fields) companions.push_back(companionKeyFor(field));
  return [words, fields, companions](ISong const& song) {
    if (words.empty()) return true;
    std::vector<std::string> values;
    values.reserve(fields.size());
    // All fields are lowered before the words are tried, so a search for several words converts
    // each field once per song.
    for (std::size_t i = 0; i < fields.size(); ++i)
      values.push_back(loweredField(song, fields[i], companions[i]));
    // Every word must be found, but each may be in a different field: "abba gold" matches artist
    // "ABBA" with album "Gold". Words match inside longer ones, so "old" is found there too.
    for (std::string const& word : words) {
      bool found = false;
      for (std::string const& value : values) {
        if (value.find(word) != std::string::npos) {
          found = true;
          break;
        }
      }
      if (!found) return false;
    }
    return true;
  };
}

SongPredicate SongPredicate::recentlyAdded(IPreferences const& preferences) {
  return recentlyAdded(preferences, std::chrono::system_clock::now());
}

SongPredicate SongPredicate::recentlyAdded(
    IPreferences const& preferences, std::chrono::system_clock::time_point now) {
  if (preferences.boolForKey(kShowLastItemsKey)) {
    long const n = preferences.integerForKey(kShowLastItemsCountKey);
    // The count is fixed here, while the date threshold is worked out from whatever entries
    // analyze() is given.
    Analyzer analyzer = [n](std::vector<SongEntry> const& entries) {
      return newestTest(entries, n);
    };
    return SongPredicate(analyzer, "LASTADDED");
  }
  // Clamped so the microsecond arithmetic below cannot overflow; the bound
  // is far beyond any meaningful window.
  long const limit = 100000000;
  long const days = std::max(-limit, std::min(limit, preferences.integerForKey(kShowLastDaysCountKey)));
  std::int64_t const seconds =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // Days become seconds, then microseconds. For 7 days at second 1700000000 this is (1700000000 -
  // 604800) * 1000000 = 1699395200000000. Days are widened first because long may have only 32
  // bits.
  std::int64_t const threshold =
      (seconds - static_cast<std::int64_t>(days) * 86400) * 1000000;
  // A window reaching back before 1970 lets every song in, rather than
  // wrapping round to a huge unsigned threshold that lets none in.
  std::uint64_t const minimum = threshold < 0 ? 0 : static_cast<std::uint64_t>(threshold);
  Test test = [minimum](ISong const& song) { return song.creationDate() >= minimum; };
  return SongPredicate(test, "LASTDAYS");
}

void SongPredicate::analyze(std::vector<SongEntry> const& entries) {
  // The analyzer is kept, so calling this again after the list changed replaces the old threshold.
  if (!_analyzer.empty()) _f = _analyzer(entries);
}

}  // namespace Tulk
