// The shuffle cycle of song lists.
#include "core/model/song_array.h"

#include <atomic>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/model/sorted_song_array.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

// Makes one entry per id in the order given, so entries[i] belongs to ids[i]. No entry id is
// passed, so the entry takes the id of its song.
std::vector<SongEntry> entriesWithIds(std::vector<std::string> const& ids) {
  std::vector<SongEntry> entries;
  for (auto const& id : ids) entries.push_back(SongEntry(FakeSong::create(id)));
  return entries;
}

boost::shared_ptr<SortedSongArray> listOf(std::vector<SongEntry> const& entries) {
  boost::shared_ptr<SortedSongArray> list(new SortedSongArray());
  list->addEntries(entries);
  return list;
}

// Draws 0 to 6 bytes of any value, so the empty id and bytes from 0x80 up occur too. The same id
// can come twice, which is why the callers collect the results in a set until it is large enough.
std::string randomId(std::mt19937& random) {
  std::uniform_int_distribution<int> length(0, 6), byte(0, 255);
  std::string id;
  for (int n = length(random); n > 0; --n) id.push_back(static_cast<char>(byte(random)));
  return id;
}

// The ASSERT macros in checkCycle leave only that function, so after a failed cycle the calling
// test goes on with its next trial.
class ShuffleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }

  // Checks the whole contract of one cycle started at entries[start].
  static void checkCycle(std::vector<SongEntry> const& entries, std::size_t start,
                         std::uint32_t seed) {
    boost::shared_ptr<SortedSongArray> list = listOf(entries);
    SongEntry first = entries[start];
    // This makes first the head of the cycle. A forward walk from it without wrap must meet all
    // the other entries before it runs out.
    list->reshuffleWithSeed(first, seed);

    // Forward without wrap: every entry once, then nothing.
    std::vector<SongEntry> cycle = {first};
    // The start is in the set from the outset, so a walk that came back to its own head would fail
    // as well.
    std::set<std::string> seen = {first.entryId()};
    // Each result is fed back in as the current entry, and an invalid entry marks the end of the
    // cycle.
    for (SongEntry next = list->adjacentShuffledEntry(first, true, false); next.valid();
         next = list->adjacentShuffledEntry(next, true, false)) {
      ASSERT_TRUE(seen.insert(next.entryId()).second) << "entry visited twice, seed " << seed;
      ASSERT_LE(cycle.size(), entries.size());
      cycle.push_back(next);
    }
    // No id came twice, so an equal count means that no entry was left out.
    ASSERT_EQ(entries.size(), cycle.size()) << "seed " << seed;

    // Backward retraces the same cycle to its start, then nothing.
    for (std::size_t i = cycle.size() - 1; i > 0; --i)
      ASSERT_EQ(cycle[i - 1], list->adjacentShuffledEntry(cycle[i], false, false));
    EXPECT_FALSE(list->adjacentShuffledEntry(first, false, false).valid());

    // Repeat-all wraps in both directions and never repeats current.
    if (cycle.size() > 1) {
      EXPECT_EQ(first, list->adjacentShuffledEntry(cycle.back(), true, true));
      EXPECT_EQ(cycle.back(), list->adjacentShuffledEntry(first, false, true));
      // Stops one short of the end, because the step from the last entry is the wrap checked
      // above. Inside the cycle, wrap must make no difference.
      for (std::size_t i = 0; i + 1 < cycle.size(); ++i)
        ASSERT_EQ(cycle[i + 1], list->adjacentShuffledEntry(cycle[i], true, true));
    }
  }
};

TEST_F(ShuffleTest, EmptyAndSingleEntryLists) {
  boost::shared_ptr<SortedSongArray> empty(new SortedSongArray());
  SongEntry e(FakeSong::create("x"));
  // The entry passed as current was never in this list, and all four combinations must still
  // answer with an invalid entry.
  for (bool forward : {true, false})
    for (bool wrap : {true, false}) EXPECT_FALSE(empty->adjacentShuffledEntry(e, forward, wrap).valid());

  boost::shared_ptr<SortedSongArray> one = listOf({e});
  one->reshuffle(e);
  EXPECT_FALSE(one->adjacentShuffledEntry(e, true, false).valid());
  EXPECT_FALSE(one->adjacentShuffledEntry(e, false, false).valid());
  // With wrap a lone entry is its own neighbour in both directions. This is the one case where the
  // current entry may come back.
  EXPECT_EQ(e, one->adjacentShuffledEntry(e, true, true));
  EXPECT_EQ(e, one->adjacentShuffledEntry(e, false, true));
}

TEST_F(ShuffleTest, CyclesOverRandomIdsAndSeeds) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 60; ++trial) {
    std::set<std::string> ids;
    // Gives 2 to 41 ids. At least two are needed for checkCycle to enter its wrap checks.
    std::size_t const size = 2 + random() % 40;
    while (ids.size() < size) ids.insert(randomId(random));
    std::vector<SongEntry> entries = entriesWithIds({ids.begin(), ids.end()});
    // The set hands out its ids sorted, so they are mixed here to fill the list in no special
    // order.
    std::shuffle(entries.begin(), entries.end(), random);
    checkCycle(entries, random() % entries.size(), static_cast<std::uint32_t>(random()));
  }
}

// Equal keys: seed 0 makes every key 0, 2^31 leaves two keys, and a seed of
// 2^28 leaves sixteen. The cycle must still be complete and strict.
TEST_F(ShuffleTest, CyclesWithForcedKeyCollisions) {
  std::mt19937 random(11);
  // The key is the low 32 bits of the hash times the seed, modulo 2^32. With 2^31 only the lowest
  // hash bit survives, so the key is 0 or 0x80000000; with 2^28 the lowest four bits survive.
  for (std::uint32_t seed : {0u, 1u << 31, 1u << 28}) {
    for (int trial = 0; trial < 20; ++trial) {
      std::set<std::string> ids;
      std::size_t const size = 2 + random() % 30;
      while (ids.size() < size) ids.insert(randomId(random));
      std::vector<SongEntry> entries = entriesWithIds({ids.begin(), ids.end()});
      checkCycle(entries, random() % entries.size(), seed);
    }
  }
}

TEST_F(ShuffleTest, OrderDependsOnlyOnIdsAndSeed) {
  std::vector<SongEntry> entries = entriesWithIds({"a", "b", "c", "d", "e", "f"});
  std::vector<SongEntry> reversed(entries.rbegin(), entries.rend());
  // The two lists get the same entries in opposite orders, so a cycle that leaned on insertion
  // order would differ between them.
  boost::shared_ptr<SortedSongArray> x = listOf(entries), y = listOf(reversed);
  x->reshuffleWithSeed(entries[2], 12345);
  y->reshuffleWithSeed(entries[2], 12345);
  SongEntry a = entries[2], b = entries[2];
  // Five steps pass the other entries and the sixth wraps back to entries[2], so the wrap is
  // compared too.
  for (int i = 0; i < 6; ++i) {
    a = x->adjacentShuffledEntry(a, true, true);
    b = y->adjacentShuffledEntry(b, true, true);
    EXPECT_EQ(a, b);
  }
}

TEST_F(ShuffleTest, CurrentThatIsNoLongerShownStillHasNeighbours) {
  std::vector<SongEntry> entries = entriesWithIds({"a", "b", "c", "d", "e"});
  boost::shared_ptr<SortedSongArray> list = listOf(entries);
  list->reshuffleWithSeed(entries[0], 99);
  SongEntry second = list->adjacentShuffledEntry(entries[0], true, false);
  SongEntry third = list->adjacentShuffledEntry(second, true, false);
  // The cycle runs entries[0], second, third. There is no reshuffle after the removal, so second
  // must still find its old place and step to third forward and to entries[0] backward.
  list->removeEntries({second});
  EXPECT_EQ(third, list->adjacentShuffledEntry(second, true, false));
  EXPECT_EQ(entries[0], list->adjacentShuffledEntry(second, false, false));
}

TEST_F(ShuffleTest, EntryHashSignExtendsHighBytes) {
  EXPECT_EQ(0u, ISongArray::entryHash(""));
  // The hash starts at 0, so for the first byte both shift terms are 0 and only the constant plus
  // the byte remains.
  EXPECT_EQ(0x9e3779b9ULL + 'a', ISongArray::entryHash("a"));
  // 195 - 256 = -61. Read as an unsigned byte, the same character would add 195 and give other
  // keys.
  EXPECT_EQ(0x9e3779b9ULL - 61, ISongArray::entryHash("\xc3"));  // 0xC3 counts as -61
  std::uint64_t h = 0x9e3779b9ULL + 'a';
  // The right side is worked out from the old h before the XOR, so both shifts see the hash of "a"
  // alone.
  h ^= static_cast<std::uint64_t>('b') + 0x9e3779b9ULL + (h << 6) + (h >> 2);
  EXPECT_EQ(h, ISongArray::entryHash("ab"));
  // Only the low 32 bits of the hash enter the product, which wraps at 2^32. The collision seeds
  // above rely on this.
  EXPECT_EQ(static_cast<std::uint32_t>(h) * 77u, ISongArray::shuffleKey("ab", 77));
}

TEST_F(ShuffleTest, IsSameAsOnlyItself) {
  boost::shared_ptr<SortedSongArray> a(new SortedSongArray()), b(new SortedSongArray());
  EXPECT_TRUE(a->isSameAs(a.get()));
  // Both lists are empty and so alike in content; only the address counts.
  EXPECT_FALSE(a->isSameAs(b.get()));
  EXPECT_FALSE(a->isSameAs(nullptr));
}

// The player steps from its own threads while the user interface reshuffles
// and the session edits the list.
TEST_F(ShuffleTest, StepsWhileReshufflingAndEditing) {
  std::vector<SongEntry> entries;
  for (int i = 0; i < 200; ++i) entries.push_back(SongEntry(FakeSong::create("s" + std::to_string(i))));
  boost::shared_ptr<SortedSongArray> list = listOf(entries);
  std::atomic<bool> stop(false);
  std::thread player([&] {
    SongEntry current = entries[0];
    while (!stop) {
      SongEntry next = list->adjacentShuffledEntry(current, true, true);
      if (next.valid()) {
        // The editor takes out one entry at a time, so at least 199 of the 200 stay in the list.
        // With wrap there is then always another entry to step to, and current must not come back.
        EXPECT_NE(current, next);
        current = next;
      }
    }
  });
  std::thread editor([&] {
    for (int i = 0; i < 200 && !stop; ++i) {
      list->removeEntries({entries[i % 50]});
      list->addEntries({entries[i % 50]});
    }
  });
  for (int i = 0; i < 300; ++i) list->reshuffle(entries[i % entries.size()]);
  // The editor is joined before stop is set, so it gets through all its rounds while the player is
  // still stepping. Setting stop first could cut the editing short.
  editor.join();
  stop = true;
  player.join();
}

}  // namespace
}  // namespace Tulk
