/*
 * Checks that an entry is known by its id string alone when it is compared, ordered or put in a
 * set, whatever song it holds, and that a weak entry gives it back only while the song lives.
 */
#include "core/model/song_entry.h"

#include <set>

#include <gtest/gtest.h>

#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

TEST(SongEntryTest, IdentityIsTheEntryIdAlone) {
  auto a = FakeSong::create("a");
  auto b = FakeSong::create("b");
  SongEntry first(a, "x"), second(b, "x"), again(a, "y");
  EXPECT_EQ(first, second);
  EXPECT_NE(first, again);

  std::set<SongEntry> set;
  set.insert(first);
  set.insert(second);  // same id: the first stays
  set.insert(again);   // same song twice under two ids: both stay
  ASSERT_EQ(2u, set.size());
  // The set begins with id "x", which must still hold song a, because inserting second found an
  // equal entry and changed nothing.
  EXPECT_EQ(a, set.begin()->song());
}

TEST(SongEntryTest, EntryIdFromTheSong) {
  SongEntry entry(FakeSong::create("song-1"));
  EXPECT_EQ("song-1", entry.entryId());
  EXPECT_TRUE(entry.valid());
}

TEST(SongEntryTest, OrderIsUnsignedByteOrder) {
  auto order = [](std::string const& x, std::string const& y) {
    return SongEntry(boost::shared_ptr<ISong>(), x) < SongEntry(boost::shared_ptr<ISong>(), y);
  };
  EXPECT_TRUE(order("a", "ab"));
  EXPECT_TRUE(order("ab", "b"));
  EXPECT_FALSE(order("b", "a"));
  EXPECT_TRUE(order("a\x7f", "a\x80"));
  // 0x7f is 127 and 0xc3 is 195. Compared as signed chars, 0xc3 would be -61 and come first.
  EXPECT_TRUE(order("\x7f", "\xc3\xa9"));
  EXPECT_FALSE(order("a", "a"));
}

TEST(SongEntryTest, EmptyEntry) {
  SongEntry empty;
  EXPECT_FALSE(empty.valid());
  EXPECT_EQ("", empty.entryId());
  // These are equal because both ids are empty, although one of them holds a song.
  EXPECT_EQ(empty, SongEntry(FakeSong::create("1"), ""));
}

TEST(SongEntryTest, WeakEntryLocksWhileTheSongLives) {
  boost::shared_ptr<ISong> song = FakeSong::create("1");
  SongEntry entry(song, "e1");
  WeakSongEntry weak(entry);
  SongEntry locked = weak.lock();
  EXPECT_EQ(entry, locked);
  EXPECT_EQ(song, locked.song());

  // The variables locked, entry and song each keep the song alive, so all three must let go before
  // the weak entry can run out.
  locked = SongEntry();
  entry = SongEntry();
  song.reset();
  SongEntry gone = weak.lock();
  EXPECT_FALSE(gone.valid());
  EXPECT_EQ("", gone.entryId());
}

}  // namespace
}  // namespace Tulk
