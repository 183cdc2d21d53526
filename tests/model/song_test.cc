/*
 * Checks the behaviour songs share, using fake songs: when two count as the same, which keys may
 * be edited, how typed getters read stored values and how text is changed on storing. Identity is
 * decided by a shared non-empty matched key or else by id. The text cases come from a table, and
 * each is checked both through the free functions and through a song that stored the value.
 */
#include "core/model/song.h"

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "tests/model/song_text_cases.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

class SongTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
};

TEST_F(SongTest, SameSongByMatchedKeyThenId) {
  // Empty matched keys must not count as equal, or songs "1" and "2" without one would be taken
  // for the same song.
  struct Case {
    char const* idA;
    char const* matchedA;
    char const* idB;
    char const* matchedB;
    bool same;
  } const cases[] = {
      {"1", "m", "2", "m", true},   // same non-empty matched key
      {"1", "", "1", "", true},     // both empty: by id
      {"1", "", "2", "", false},
      {"1", "m", "1", "n", true},   // different matched keys, same id
      {"1", "m", "2", "n", false},
      {"1", "", "2", "", false},
  };
  for (Case const& c : cases) {
    auto a = FakeSong::create(c.idA, {{"matchedKey", c.matchedA}});
    auto b = FakeSong::create(c.idB, {{"matchedKey", c.matchedB}});
    EXPECT_EQ(c.same, a->isSameSong(*b)) << c.idA << "/" << c.matchedA << " vs "
                                         << c.idB << "/" << c.matchedB;
  }
}

TEST_F(SongTest, SameSongOfPointers) {
  boost::shared_ptr<ISong> none;
  boost::shared_ptr<ISong> song = FakeSong::create("1");
  // Two null pointers are the same song, while a null and a real song differ whichever side the
  // null is on.
  EXPECT_TRUE(sameSong(none, none));
  EXPECT_FALSE(sameSong(none, song));
  EXPECT_FALSE(sameSong(song, none));
  EXPECT_TRUE(sameSong(song, song));
  // Separate objects with equal ids; neither was given a matched key, so the id decides.
  EXPECT_TRUE(sameSong(song, FakeSong::create("1")));
}

TEST_F(SongTest, EditableKeysNeedAModifiableSong) {
  auto song = FakeSong::create("1");
  // Checked before the song is made modifiable: even a key from the list below is refused until
  // then.
  EXPECT_FALSE(song->isEditableKey("genre"));
  song->setModifiable(true);
  for (char const* key : {"album", "artist", "albumArtist", "title", "year", "genre",
                          "track", "disc"})
    EXPECT_TRUE(song->isEditableKey(key)) << key;
  // Being modifiable does not open every key: the rating stays out, and key names are
  // case-sensitive.
  EXPECT_FALSE(song->isEditableKey("rating"));
  EXPECT_FALSE(song->isEditableKey("Genre"));
}

TEST_F(SongTest, TypedGettersReadTheirKeys) {
  // The two dates need more than 32 bits: cut to that width, 1 << 40 would read as 0 and (1 << 50)
  // + 3 as 3.
  auto song = FakeSong::create(
      "1", {{"title", "T"}, {"artist", "Ar"}, {"album", "Al"}, {"albumArtist", "AA"},
            {"albumId", "ai"}, {"artistId", "ri"}, {"albumArtUrl", "u"}},
      {{"durationMillis", 1234}, {"track", 7}, {"lastPlayed", 1ULL << 40},
       {"creationDate", (1ULL << 50) + 3}});
  song->setRating(5);
  EXPECT_EQ("T", song->title());
  EXPECT_EQ("Ar", song->artist());
  EXPECT_EQ("Al", song->album());
  EXPECT_EQ("AA", song->albumArtist());
  EXPECT_EQ("ai", song->albumId());
  EXPECT_EQ("ri", song->artistId());
  EXPECT_EQ("u", song->albumArtUrl());
  EXPECT_EQ(1234u, song->durationMillis());
  EXPECT_EQ(7u, song->track());
  EXPECT_EQ(5u, song->rating());
  EXPECT_EQ(1ULL << 40, song->lastPlayed());
  EXPECT_EQ((1ULL << 50) + 3, song->creationDate());
  // A negative rating reads back as 0, replacing the 5 set earlier, rather than wrapping to a
  // large unsigned number.
  song->setRating(-1);
  EXPECT_EQ(0u, song->rating());
}

TEST_F(SongTest, TextIsTrimmedOfSpacesAndNamesGetCompanions) {
  for (SongTextCase const& c : kSongTextCases) {
    EXPECT_EQ(c.stored, trimSongText(c.value)) << c.key;
    EXPECT_EQ(c.companionKey, companionKeyFor(c.key)) << c.key;
    // The song is given the untrimmed value, so both the trimming and the companion must come from
    // storing it.
    auto song = FakeSong::create("1", {{c.key, c.value}});
    EXPECT_EQ(c.stored, song->stringForKey(c.key));
    // Keys without a companion have an empty name in the table, which is no key to look up.
    if (*c.companionKey) {
      EXPECT_EQ(c.companion, song->stringForKey(c.companionKey)) << c.key;
    }
  }
  // A text that was never stored reads as empty, which shows that storing a genre adds no
  // companion.
  EXPECT_EQ("", FakeSong::create("1", {{"genre", "Rock"}})->stringForKey("genreNorm"));
}

}  // namespace
}  // namespace Tulk
