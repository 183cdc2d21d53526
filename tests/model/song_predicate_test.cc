/*
 * Checks song filters made from a search text, an exact value or a recency setting, comparing both
 * the verdict on fake songs and the fingerprint that identifies the filter. Text and number
 * filters are called on a song directly. The newest-N filter must first be given the list through
 * analyze, which settles the date a song has to reach. The day-window filter takes its cutoff from
 * the clock value handed to it, so its edges can be tested exactly.
 */
#include "core/model/song_predicate.h"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

class SongPredicateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }

  static boost::shared_ptr<FakeSong> song(std::map<std::string, std::string> const& texts,
                                          std::map<std::string, std::uint64_t> const& numbers = {}) {
    return FakeSong::create("s", texts, numbers);
  }

  // Ids follow the position in the list ("s0", "s1"), so entries that share a date are still
  // different songs.
  static std::vector<SongEntry> datedEntries(std::vector<std::uint64_t> const& dates) {
    std::vector<SongEntry> entries;
    for (std::size_t i = 0; i < dates.size(); ++i)
      entries.push_back(SongEntry(FakeSong::create("s" + std::to_string(i), {},
                                                   {{"creationDate", dates[i]}})));
    return entries;
  }

  // Each entry must hold a song, since the pointer is dereferenced unchecked. For a newest-N
  // predicate, call analyze on the list first.
  static int matches(SongPredicate const& predicate, std::vector<SongEntry> const& entries) {
    int n = 0;
    for (SongEntry const& entry : entries) n += predicate(*entry.song()) ? 1 : 0;
    return n;
  }
};

TEST_F(SongPredicateTest, ContainsMatchesEveryWordInSomeField) {
  // Words are split at spaces and may be found in different fields: for "beat  it", "Beatles"
  // supplies "beat" and "Greatest Hits" supplies "it". A word may sit inside a longer one, as
  // "Rock" in "Rockabilly". A text of spaces alone holds no words, so nothing can fail to match.
  struct Case {
    char const* key;
    char const* text;
    std::map<std::string, std::string> fields;
    bool matches;
  } const cases[] = {
      {"", "beat  it", {{"title", "Beat It"}}, true},
      {"", "beat  it", {{"artist", "Beatles"}, {"album", "Greatest Hits"}}, true},
      {"", "beat  it", {{"title", "Beat"}}, false},
      {"", "BEAT", {{"genre", "Breakbeat"}}, true},
      {"genre", "Rock", {{"genre", "rock"}}, true},
      {"genre", "Rock", {{"genre", "Hard Rock"}}, true},
      {"genre", "Rock", {{"genre", "Rockabilly"}}, true},
      {"genre", "Rock", {{"title", "Rock"}}, false},
      {"comment", "x", {{"title", "x"}}, false},
      {"", "   ", {{"title", "anything"}}, true},
      {"", "", {}, true},
      {"", "\xc3\x89T\xc3\x89", {{"title", "l'\xc3\xa9t\xc3\xa9"}}, true},  // non-ASCII case
  };
  for (Case const& c : cases) {
    SongPredicate predicate(std::string(c.key), std::string(c.text));
    EXPECT_EQ(c.matches, predicate(*song(c.fields))) << c.key << "/" << c.text;
  }
}

TEST_F(SongPredicateTest, ContainsFingerprintKeyAndValue) {
  SongPredicate rock(std::string("genre"), std::string("Rock"));
  EXPECT_EQ("CONTAINS/genre/Rock", rock.fingerPrint());
  EXPECT_EQ("genre", rock.key());
  EXPECT_EQ("Rock", rock.value());
  EXPECT_TRUE(rock.isSet());
  EXPECT_TRUE(rock == SongPredicate(std::string("genre"), std::string("Rock")));

  SongPredicate all(std::string(""), std::string("x"));
  // An empty key keeps its place between the slashes, so a search over all fields cannot share a
  // fingerprint with a search on one key.
  EXPECT_EQ("CONTAINS//x", all.fingerPrint());

  SongPredicate empty(std::string(""), std::string(""));
  EXPECT_FALSE(empty.isSet());
  SongPredicate spaces(std::string(""), std::string("  "));
  // Spaces count as a set filter although they exclude no song, and the fingerprint keeps them
  // untrimmed.
  EXPECT_TRUE(spaces.isSet());
  EXPECT_EQ("CONTAINS//  ", spaces.fingerPrint());
}

TEST_F(SongPredicateTest, EqualsAndExactMatch) {
  SongPredicate up(std::string("rating"), 5ULL);
  EXPECT_EQ("EQUALS/rating/5", up.fingerPrint());
  EXPECT_EQ("", up.key());
  EXPECT_EQ("", up.value());
  EXPECT_TRUE(up(*song({}, {{"rating", 5}})));
  EXPECT_FALSE(up(*song({}, {{"rating", 1}})));
  // A song without the number does not equal 5.
  EXPECT_FALSE(up(*song({})));
  // The largest 64-bit value must be printed as unsigned; a signed conversion would give -1.
  EXPECT_EQ("EQUALS/playCount/18446744073709551615",
            SongPredicate(std::string("playCount"), ~0ULL).fingerPrint());

  SongPredicate exact("artist", "Band", SongPredicate::Matches());
  EXPECT_TRUE(exact(*song({{"artist", "Band"}})));
  EXPECT_FALSE(exact(*song({{"artist", "band"}})));
  // Two exact matches with the same key and value still compare unequal, because their
  // fingerprints are empty.
  EXPECT_FALSE(exact == SongPredicate("artist", "Band", SongPredicate::Matches()));
  EXPECT_EQ("", exact.fingerPrint());
}

TEST_F(SongPredicateTest, EqualityNeedsANonEmptyFingerprint) {
  SongPredicate empty;
  EXPECT_FALSE(empty == empty);
  EXPECT_TRUE(empty != SongPredicate());
  EXPECT_FALSE(empty.isSet());
  EXPECT_TRUE(empty(*song({})));

  // The same test serves all three predicates, so only the fingerprint can make a and c differ.
  SongPredicate::Test never = [](ISong const&) { return false; };
  SongPredicate a(never, "F"), b(never, "F"), c(never, "G");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
}

TEST_F(SongPredicateTest, LastAddedKeepsTheNewestN) {
  FakePreferences preferences;
  preferences.setBoolForKey("ShowLastItems", true);
  struct Case {
    long n;
    std::vector<std::uint64_t> dates;
    // With n = 3 and dates 9, 8, 8, 8, 1 the third newest date is 8, and four songs reach it. In
    // the last case a signed comparison would read 1 << 63 as negative and rank it below 5.
    int matching;
  } const cases[] = {
      {500, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10},
      {3, {9, 8, 8, 8, 1}, 4},  // songs sharing the threshold date all match
      {0, {9, 8}, 0},
      {-2, {9, 8}, 0},
      {1, {5, 7, 6}, 1},
      {2, {1ULL << 63, 5, 1ULL << 62}, 2},  // unsigned comparison
  };
  for (Case const& c : cases) {
    // The count has to be stored before the predicate is made from the preferences.
    preferences.setIntegerForKey("ShowLastItemsCount", c.n);
    SongPredicate predicate = SongPredicate::recentlyAdded(preferences);
    EXPECT_EQ("LASTADDED", predicate.fingerPrint());
    EXPECT_TRUE(predicate.isSet());
    std::vector<SongEntry> entries = datedEntries(c.dates);
    predicate.analyze(entries);
    EXPECT_EQ(c.matching, matches(predicate, entries)) << "n = " << c.n;
  }
  // Over an empty list nothing matches.
  SongPredicate predicate = SongPredicate::recentlyAdded(preferences);
  // The count is still 2 from the last case, so it is the empty list, not a zero count, that
  // rejects the song.
  predicate.analyze(std::vector<SongEntry>());
  EXPECT_FALSE(predicate(*song({}, {{"creationDate", 99}})));
}

TEST_F(SongPredicateTest, LastDaysWindowFromAnInjectedClock) {
  FakePreferences preferences;  // "ShowLastDaysCount" 14 by default
  std::chrono::system_clock::time_point const now =
      std::chrono::system_clock::time_point(std::chrono::seconds(1800000000)) +
      std::chrono::milliseconds(750);  // the fraction is dropped
  // Creation dates are in microseconds. Fourteen days are 1209600 seconds, which puts the edge at
  // 1798790400 seconds, times 1000000.
  std::uint64_t const edge = (1800000000ULL - 14 * 86400) * 1000000;
  SongPredicate predicate = SongPredicate::recentlyAdded(preferences, now);
  EXPECT_EQ("LASTDAYS", predicate.fingerPrint());
  // The edge itself is inside the window. Had the 750 milliseconds been kept, the cutoff would lie
  // 750000 microseconds later and this song would fail.
  EXPECT_TRUE(predicate(*song({}, {{"creationDate", edge}})));
  EXPECT_TRUE(predicate(*song({}, {{"creationDate", edge + 1}})));
  EXPECT_FALSE(predicate(*song({}, {{"creationDate", edge - 1000000}})));

  // The window is fixed when the predicate is made.
  preferences.setIntegerForKey("ShowLastDaysCount", 1);
  // A one-day window would reject this song, which is fourteen days old.
  EXPECT_TRUE(predicate(*song({}, {{"creationDate", edge}})));

  // A window reaching back before 1970 takes in every song.
  preferences.setIntegerForKey("ShowLastDaysCount", 100000000000L);
  // This many days is 8.64e15 seconds, far more than the 1.8e9 since 1970. The start must stop at
  // zero; an unsigned subtraction would wrap to a huge cutoff and reject the song dated 0.
  SongPredicate all = SongPredicate::recentlyAdded(preferences, now);
  EXPECT_TRUE(all(*song({}, {{"creationDate", 0}})));
}

TEST_F(SongPredicateTest, RecentlyAddedReadsTheInstalledAppsPreferences) {
  boost::shared_ptr<FakeApp> app = FakeApp::install();
  app->fakePreferences().setBoolForKey("ShowLastItems", true);
  EXPECT_EQ("LASTADDED",
            SongPredicate::recentlyAdded(IApp::instance()->preferences()).fingerPrint());
  // Switching the preference changes the kind of predicate the next call makes, with the same app
  // still installed.
  app->fakePreferences().setBoolForKey("ShowLastItems", false);
  EXPECT_EQ("LASTDAYS",
            SongPredicate::recentlyAdded(IApp::instance()->preferences()).fingerPrint());
  // The instance is global, so it is cleared to keep this fake app from reaching later tests.
  IApp::setInstance(boost::shared_ptr<IApp>());
}

}  // namespace
}  // namespace Tulk
