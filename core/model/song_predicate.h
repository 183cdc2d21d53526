// A song filter: a test function plus the fingerprint that identifies it, so
// that two predicates built separately from the same request compare equal.
//
// Some tests depend on the whole list (the newest N songs): such predicates
// carry an analyzer that a list runs over its entries before filtering.
//
// Value type. Tests only read songs and may run on any thread; analyze()
// writes the test, so a holder must not analyze while another thread tests
// with the same copy.
#ifndef TULK_CORE_MODEL_SONG_PREDICATE_H_
#define TULK_CORE_MODEL_SONG_PREDICATE_H_

#include <chrono>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "core/model/song.h"
#include "core/model/song_entry.h"

namespace Tulk {

class IPreferences;

class SongPredicate {
 public:
  typedef boost::function<bool(ISong const&)> Test;
  typedef boost::function<Test(std::vector<SongEntry> const&)> Analyzer;

  // Tag that selects the exact-match constructor.
  struct Matches {};

  // Matches every song; not set.
  SongPredicate() {}
  SongPredicate(Test const& test, std::string const& fingerPrint);
  SongPredicate(Analyzer const& analyzer, std::string const& fingerPrint);
  // uintForKey(key) == number; fingerprint "EQUALS/key/number".
  SongPredicate(std::string const& key, unsigned long long number);
  // Every word of text occurs in the key's value, or with an empty key in one
  // of artist, album, title, genre; fingerprint "CONTAINS/key/text".
  SongPredicate(std::string const& key, std::string const& text);
  // stringForKey(key) == value; an empty fingerprint, so never equal.
  SongPredicate(std::string const& key, std::string const& value, Matches const&);

  // "Recently Added": the newest "ShowLastItemsCount" songs when
  // "ShowLastItems" is on, else songs added within the last
  // "ShowLastDaysCount" days counted from now (taken once, here).
  static SongPredicate recentlyAdded(IPreferences const& preferences);
  static SongPredicate recentlyAdded(IPreferences const& preferences,
                                     std::chrono::system_clock::time_point now);

  bool operator()(ISong const& song) const { return _f.empty() || _f(song); }
  // Derives the test from the list's entries when there is an analyzer.
  void analyze(std::vector<SongEntry> const& entries);
  bool isSet() const { return !_f.empty() || !_analyzer.empty(); }

  // Equal when this fingerprint is not empty and both are equal.
  bool operator==(SongPredicate const& other) const {
    return !_fingerPrint.empty() && _fingerPrint == other._fingerPrint;
  }
  bool operator!=(SongPredicate const& other) const { return !(*this == other); }

  std::string const& fingerPrint() const { return _fingerPrint; }
  std::string const& key() const { return _key; }
  std::string const& value() const { return _value; }
  // Made by the contains constructor with a non-empty text: its test is
  // filterContainsFunction(key(), value()), which a list may apply to
  // folded texts it keeps (searchWords, searchTextOf) instead.
  bool isContains() const { return _contains; }

 private:
  Test _f;
  Analyzer _analyzer;
  std::string _key;
  std::string _value;
  std::string _fingerPrint;
  bool _contains = false;
};

// The words a contains predicate looks for: the text split at single
// spaces, empty words dropped, each lower-cased with the global locale.
std::vector<std::string> searchWords(std::string const& text);
// Lower-cases a text as a contains predicate does (the global locale's
// lower case; ASCII text directly).
std::string lowerForSearch(std::string const& text);
// The text of a song's field a contains predicate searches: the field
// lower-cased (its stored lower-cased companion for the name fields).
std::string searchTextOf(ISong const& song, std::string const& field);

// The test of a contains predicate: words split at spaces and lower-cased
// once, fields lower-cased per song. Needs Base::initGlobalLocale.
SongPredicate::Test filterContainsFunction(std::string const& key,
                                           std::string const& text);

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_PREDICATE_H_
