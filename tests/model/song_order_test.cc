/*
 * Checks how song lists are ordered, from the keys of a column down to the sorted result.
 * SortedSongArray expands a column name into a chain of keys with directions, and SongOrder takes
 * such a chain and acts both as comparator and as sorter. The bulk tests sort first and then hold
 * the result against the comparator, so the two must agree. The default chain depends on the
 * installed app, which is shared state: the test that installs one also has to clear it.
 */
#include "core/model/song_order.h"

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/model/sorted_song_array.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

// Keeps only the key names; the direction in second is checked separately.
std::vector<std::string> keysOf(SortDescriptors const& descriptors) {
  std::vector<std::string> keys;
  for (auto const& d : descriptors) keys.push_back(d.first);
  return keys;
}

TEST(SortDescriptorsTest, ExpansionsForEachColumn) {
  typedef std::vector<std::string> Keys;
  // The chosen key leads and the rest follow as artist, year, album, disc, track, title, without
  // repeating the leader. Two columns differ: disc pulls track up right behind it, and album
  // leaves the artist out, so albums of the same name are told apart by year first.
  struct Case {
    char const* key;
    Keys expected;
  } const cases[] = {
      {"", {"relevance", "position", "artistNorm", "year", "albumNorm", "disc", "track", "titleNorm"}},
      {"artist", {"artistNorm", "year", "albumNorm", "disc", "track", "titleNorm"}},
      {"album", {"albumNorm", "year", "disc", "track", "titleNorm"}},
      {"title", {"titleNorm", "artistNorm", "year", "albumNorm", "disc", "track"}},
      {"year", {"year", "artistNorm", "albumNorm", "disc", "track", "titleNorm"}},
      {"disc", {"disc", "track", "artistNorm", "year", "albumNorm", "titleNorm"}},
      {"track", {"track", "artistNorm", "year", "albumNorm", "disc", "titleNorm"}},
      {"position", {"position", "relevance", "artistNorm", "year", "albumNorm", "disc", "track", "titleNorm"}},
      {"relevance", {"relevance", "position", "artistNorm", "year", "albumNorm", "disc", "track", "titleNorm"}},
      {"albumArtist", {"albumArtist", "artistNorm", "year", "albumNorm", "disc", "track", "titleNorm"}},
      {"genre", {"genre", "artistNorm", "year", "albumNorm", "disc", "track", "titleNorm"}},
      {"durationMillis", {"durationMillis", "artistNorm", "year", "albumNorm", "disc", "track", "titleNorm"}},
      {"rating", {"rating", "artistNorm", "year", "albumNorm", "disc", "track", "titleNorm"}},
  };
  for (Case const& c : cases) {
    for (bool ascending : {true, false}) {
      SortDescriptors descriptors = SortedSongArray::sortDescriptorsForKey(c.key, ascending);
      EXPECT_EQ(c.expected, keysOf(descriptors)) << c.key;
      ASSERT_FALSE(descriptors.empty());
      // Only the leading key takes the requested direction and the others stay ascending. Sorted
      // by year descending, the latest year comes first, but the artists within it still run from
      // a to z.
      EXPECT_EQ(ascending, descriptors[0].second) << c.key;
      for (std::size_t i = 1; i < descriptors.size(); ++i)
        EXPECT_TRUE(descriptors[i].second) << c.key << " " << i;
    }
  }
}

TEST(SortDescriptorsTest, DefaultOrderAndPhoneForm) {
  std::vector<std::string> const desktop = {"relevance", "position", "artist", "year",
                                            "album", "disc", "track", "title"};
  // This has to run before the install below, because it checks that the order can be asked for
  // without an app.
  EXPECT_EQ(desktop, SortedSongArray::defaultSortOrder());  // no app installed
  boost::shared_ptr<FakeApp> app = FakeApp::install();
  EXPECT_EQ(desktop, SortedSongArray::defaultSortOrder());
  // On a phone the title moves up to third place, ahead of the artist; the other keys keep their
  // order among themselves.
  app->setPhone(true);
  std::vector<std::string> const phone = {"relevance", "position", "title", "artist",
                                          "year", "album", "disc", "track"};
  EXPECT_EQ(phone, SortedSongArray::defaultSortOrder());
  // The empty column expands the default order, so it follows the phone setting too, with the text
  // keys in their normalised form.
  EXPECT_EQ((std::vector<std::string>{"relevance", "position", "titleNorm", "artistNorm",
                                       "year", "albumNorm", "disc", "track"}),
            keysOf(SortedSongArray::sortDescriptorsForKey("", true)));
  // Clears the shared instance, so that later tests in the same process do not get the phone order
  // from it.
  IApp::setInstance(boost::shared_ptr<IApp>());
}

class SongOrderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }

  static SongEntry entry(std::string const& id, std::map<std::string, std::string> const& texts,
                         std::map<std::string, std::uint64_t> const& numbers = {}) {
    return SongEntry(FakeSong::create(id, texts, numbers));
  }

  // The ids are joined without a separator, so the results read clearly only with ids of one
  // letter.
  static std::string idsOf(std::vector<SongEntry> const& entries) {
    std::string ids;
    for (auto const& e : entries) ids += e.entryId();
    return ids;
  }
};

TEST_F(SongOrderTest, TextKeysStripArticlesAndPutEmptiesLast) {
  std::vector<SongEntry> entries = {entry("e", {}), entry("z", {{"artist", "The Zoo"}}),
                                    entry("a", {{"artist", "apple"}}),
                                    entry("m", {{"artist", "a Mango"}})};
  std::vector<SongEntry> up = entries, down = entries;
  SongOrder({{"artistNorm", true}}).sort(up);
  // The keys compared are apple, mango and zoo, followed by the entry that has no artist.
  EXPECT_EQ("amze", idsOf(up));
  SongOrder({{"artistNorm", false}}).sort(down);
  // Descending turns the whole order round, so the entry without an artist, last before, now comes
  // first.
  EXPECT_EQ("ezma", idsOf(down));
}

TEST_F(SongOrderTest, NumericKeysCompareAsFloats) {
  // Present-day dates a minute apart can round to the same float (2^27 us
  // resolution): the next key decides.
  std::uint64_t const t = 12666666ULL << 27;
  SongEntry older = entry("1", {{"title", "b"}}, {{"creationDate", t}});
  SongEntry newer = entry("2", {{"title", "a"}}, {{"creationDate", t + 60000000}});
  // Floats of this size lie 2^27 = 134217728 apart, and t is a multiple of that. Adding 60000000
  // is less than half a step, 67108864, so the sum rounds back to t.
  ASSERT_EQ(static_cast<float>(t), static_cast<float>(t + 60000000));
  SongOrder byDate({{"creationDate", true}, {"titleNorm", true}});
  // The dates tie, so title "a" goes before "b" although its entry has the later date.
  EXPECT_TRUE(byDate(newer, older));
  EXPECT_FALSE(byDate(older, newer));

  SongOrder byTrackDown({{"track", false}});
  EXPECT_TRUE(byTrackDown(entry("1", {}, {{"track", 9}}), entry("2", {}, {{"track", 2}})));
}

TEST_F(SongOrderTest, NanIsNeverFirstAndKeepsTheOrderStrict) {
  auto withRating = [](std::string const& id, float value) {
    auto song = FakeSong::create(id);
    song->setFloat("rating", value);
    return SongEntry(song);
  };
  // A plain comparison with NaN is false both ways, which would make NaN equal to 1 and to 3 while
  // those two differ. Sorting needs equality to carry over, so NaN must have a fixed place.
  float const nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<SongEntry> entries = {withRating("n", nan), withRating("3", 3), withRating("1", 1),
                                    withRating("m", nan), withRating("2", 2)};
  for (bool ascending : {true, false}) {
    SongOrder order({{"rating", ascending}});
    EXPECT_FALSE(order(entries[0], entries[1]));
    std::vector<SongEntry> sorted = entries;
    order.sort(sorted);
    // NaN stays behind the numbers in both directions, unlike empty texts, which change ends. Only
    // the first three ids are compared; the order of the two NaN entries is left open.
    EXPECT_EQ(ascending ? "123" : "321", idsOf(sorted).substr(0, 3));
  }
}

TEST_F(SongOrderTest, PositionDecidesNothing) {
  SongOrder order({{"position", true}, {"titleNorm", true}});
  EXPECT_TRUE(order(entry("1", {{"title", "a"}}), entry("2", {{"title", "b"}})));
  // The titles are equal, so this is a tie: neither the position key nor the differing ids may
  // break it.
  EXPECT_FALSE(order(entry("1", {{"title", "a"}}), entry("2", {{"title", "a"}})));
}

TEST_F(SongOrderTest, KeyedSortAgreesWithDirectComparison) {
  // Mixes articles, upper and lower case, an empty name and a letter outside ASCII. "The Band" and
  // "band" come to the same key.
  std::vector<std::string> artists = {"The Band", "band", "Abba", "", "\xc3\x89lan", "zz", "a Zed"};
  std::vector<SongEntry> entries;
  // The fields repeat with periods of 7, 5, 11, 3 and 2, so many entries tie on the leading key
  // and the later keys have to decide.
  for (int i = 0; i < 300; ++i) {
    entries.push_back(entry("id" + std::to_string(i),
                            {{"artist", artists[i % artists.size()]},
                             {"album", "Album " + std::to_string(i % 5)},
                             {"title", "T" + std::to_string((i * 37) % 11)}},
                            {{"year", 1990 + i % 3}, {"track", i % 7}, {"disc", i % 2}}));
  }
  for (auto const& descriptors :
       {SortedSongArray::sortDescriptorsForKey("artist", true),
        SortedSongArray::sortDescriptorsForKey("title", false),
        SortedSongArray::sortDescriptorsForKey("disc", true)}) {
    SongOrder order(descriptors);
    std::vector<SongEntry> sorted = entries;
    order.sort(sorted);
    // The comparator itself is the yardstick here: sort must arrive at an order that its direct
    // comparison accepts.
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), order));

    std::vector<SongEntry> partial = entries;
    order.partialSort(partial, 0, 40);
    for (std::size_t i = 0; i < 40; ++i) {
      // Asks for entries of equal rank, not for the same entry, since the two sorts may place tied
      // entries differently.
      EXPECT_FALSE(order(partial[i], sorted[i]) || order(sorted[i], partial[i])) << i;
    }
    // Behind the first 40 the order is free, but nothing there may belong before the fortieth.
    for (std::size_t i = 40; i < partial.size(); ++i) EXPECT_FALSE(order(partial[i], partial[39]));
  }
}

// Large sorts run in two halves on two threads and merge them: the result
// must be the same order, with ties and empty names across the halves.
TEST_F(SongOrderTest, LargeSortsMergeTwoHalvesInOrder) {
  std::vector<std::string> artists = {"The Band", "band", "Abba", "", "\xc3\x89lan", "a Zed",
                                      "Zed", "\xff broken"};
  std::vector<SongEntry> entries;
  // Counts from the constant itself, so the list stays above the limit and in the two-thread path
  // when the limit is changed.
  std::size_t const count = SongOrder::kParallelSortMinimum + 3001;
  for (std::size_t i = 0; i < count; ++i) {
    entries.push_back(entry("id" + std::to_string(i),
                            {{"artist", artists[(i * 7) % artists.size()]},
                             {"title", i % 5 == 0 ? "" : "T" + std::to_string((i * 37) % 101)}},
                            {{"year", 1990 + i % 4}, {"track", i % 13}}));
  }
  for (auto const& descriptors :
       {SortedSongArray::sortDescriptorsForKey("artist", true),
        SortedSongArray::sortDescriptorsForKey("title", false),
        SortedSongArray::sortDescriptorsForKey("year", false)}) {
    SongOrder order(descriptors);
    std::vector<SongEntry> sorted = entries;
    order.sort(sorted);
    ASSERT_EQ(entries.size(), sorted.size());
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), order));
    // A merge that dropped one entry and doubled another could still pass the size and order
    // checks. Counting distinct ids catches it.
    std::set<std::string> ids;
    for (auto const& e : sorted) ids.insert(e.entryId());
    EXPECT_EQ(entries.size(), ids.size());
  }
}

// Names with ill-formed UTF-8 from the service must still sort: the list's
// order stays a strict weak one, and the keyed sort agrees with it.
TEST_F(SongOrderTest, IllFormedNamesKeepTheListOrderStrict) {
  // A fixed seed, so that a failing name comes up again on the next run with the same standard
  // library.
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 6);
  std::vector<SongEntry> entries;
  for (int i = 0; i < 120; ++i) {
    // Every fourth name starts with an article, so stripping it also has to cope with whatever
    // bytes follow.
    std::string artist = i % 4 == 0 ? "The " : "";
    for (int n = length(random); n > 0; --n) {
      int b = byte(random);
      // Odd draws become a letter from a to e and even ones stay as raw bytes: 201 gives 201 % 5 =
      // 1, so 'b', while 200 stays 0xC8, which is no character on its own. The small alphabet
      // makes equal and nearly equal names likely.
      artist.push_back(static_cast<char>(b % 2 ? 'a' + b % 5 : b));
    }
    entries.push_back(entry("id" + std::to_string(i), {{"artist", artist}, {"title", artist}},
                            {{"track", static_cast<std::uint64_t>(i % 3)}}));
  }
  SongOrder order(SortedSongArray::sortDescriptorsForKey("artist", true));
  std::uniform_int_distribution<std::size_t> pick(0, entries.size() - 1);
  // Samples triples instead of trying all 120^3 of them. The checks are the rules of a strict weak
  // order, which std::sort needs: nothing goes before itself, no pair goes both ways, and the
  // order carries over from a-b and b-c to a-c.
  for (int sample = 0; sample < 20000; ++sample) {
    SongEntry const& a = entries[pick(random)];
    SongEntry const& b = entries[pick(random)];
    SongEntry const& c = entries[pick(random)];
    ASSERT_FALSE(order(a, a));
    if (order(a, b)) {
      ASSERT_FALSE(order(b, a));
    }
    if (order(a, b) && order(b, c)) {
      ASSERT_TRUE(order(a, c));
    }
    // Two entries count as equal when neither goes before the other. This must carry over as well;
    // it is the rule that breaks when ill-formed text compares equal to too much.
    bool abEqual = !order(a, b) && !order(b, a), bcEqual = !order(b, c) && !order(c, b);
    if (abEqual && bcEqual) {
      ASSERT_TRUE(!order(a, c) && !order(c, a));
    }
  }
  boost::shared_ptr<SortedSongArray> list(new SortedSongArray());
  list->setSortDescriptors(SortedSongArray::sortDescriptorsForKey("artist", true));
  list->addEntries(entries);
  // The result is dropped: the call is made for its effect on the list, and the last index makes
  // it cover the whole list before entries() is read.
  list->entryAt(entries.size() - 1);
  // The list was given its own copy of the same key chain, so its order must match that of the
  // separate SongOrder above.
  EXPECT_TRUE(std::is_sorted(list->entries().begin(), list->entries().end(), order));
  EXPECT_EQ(entries.size(), list->count());
}

}  // namespace
}  // namespace Tulk
