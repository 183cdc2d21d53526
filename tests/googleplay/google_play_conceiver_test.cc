/*
 * Feeds hand-written service answers through the patching step, the JSON reader and the conceiver
 * factory, then checks the songs, artists, albums, stations and created ids that come out. Answers
 * are JavaScript arrays with elided elements, so they must pass patchJsArrayAnswer before JsonCpp
 * can read them. The kind given to the factory decides where in the parsed answer songs and ids
 * are looked for. Table tests cover layouts and single elements; the others pin down full records,
 * station filtering and created ids. Conceivers are built without a live session, and no state is
 * shared between cases.
 */
#include "core/googleplay/google_play_conceiver.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>
#include <memory>

#include "core/base/global_locale.h"
#include "core/googleplay/answer_patch.h"

namespace Tulk {
namespace {

// A song record of n elements with the id first, elided elsewhere.
std::string record(std::string const& id, int n = 34) {
  // The id and n - 1 commas make n positions: the default of 34 writes 33 commas, which is the
  // shortest record the conversion accepts.
  std::string text = "[\"" + id + "\"";
  for (int i = 1; i < n; ++i) text += ",";
  return text + "]";
}

// Seven commas put the name at position 7, where the conversion looks for it.
std::string album(std::string const& name) {
  return "[,,,,,,,\"" + name + "\"]";
}

Json::Value parsed(std::string const& text) {
  Json::Value value;
  Json::Reader reader;
  // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
  // After a failed parse the test goes on with whatever value holds, so look at this failure
  // first.
  EXPECT_TRUE(reader.parse(patchJsArrayAnswer(text), value)) << text;
  return value;
}

// The caller owns the result, which outlives the local factory. The empty weak pointer stands for
// a session that is gone, which is why converted songs report no session.
std::unique_ptr<IConceiver> conceiverOf(std::string const& text, int kind) {
  ConceiverFactory<GooglePlayConceiver, GooglePlaySession> factory;
  return std::unique_ptr<IConceiver>(
      factory.conceiver(parsed(text), boost::weak_ptr<GooglePlaySession>(), kind));
}

// Keeps order and duplicates, so comparisons with the result check both.
std::vector<std::string> entryIdsOf(std::vector<SongEntry> const& entries) {
  std::vector<std::string> ids;
  for (SongEntry const& entry : entries) ids.push_back(entry.entryId());
  return ids;
}

template <typename T>
std::vector<std::string> namesOf(std::vector<boost::shared_ptr<T>> const& items) {
  std::vector<std::string> names;
  for (auto const& item : items) names.push_back(item->name());
  return names;
}

class GooglePlayConceiverTest : public ::testing::Test {
 protected:
  void SetUp() override { Base::initGlobalLocale(); }
};

typedef std::vector<std::string> Names;

TEST_F(GooglePlayConceiverTest, AnswerShapes) {
  // One answer with the three lists expected from it. All three are compared in every row, so a
  // row also shows what its kind must not yield.
  struct Case {
    char const* name;
    int kind;
    std::string answer;
    Names songs;  // entry ids
    Names artists;
    Names albums;
  };
  // Positions count from 0 inside element [1] of the answer. A search holds songs, albums and
  // artists at 0, 1 and 2, and may hold a single album, not a list, at 5. An artist page has
  // albums at 4 and songs at 5 of [1][0][0]; an album page has songs at 6, so the row with five
  // commas after the id ends at 5 and gives nothing. An empty entry id is kept for a created
  // playlist but dropped for added entries, whose object also needs a second member.
  std::vector<Case> const cases = {
      {"search", AnswerKind::SongList,
       "[[0,1],[[" + record("a") + "," + record("b") + "],[" + album("Al1") +
           "],[[,\"Ar1\"],[\"short\"]]]]",
       {"a", "b"}, {"Ar1"}, {"Al1"}},
      {"search with a sixth element", AnswerKind::SongList,
       "[[0,1],[[" + record("a") + "],[" + album("A1") + "],[],0,0," +
           album("A5") + "]]",
       {"a"}, {}, {"A1", "A5"}},
      {"33 elements are skipped, 34 kept", AnswerKind::SongList,
       "[[0,1],[[" + record("a", 33) + "," + record("b") + "," + record("c", 40) +
           "]]]",
       {"b", "c"}, {}, {}},
      {"one id twice", AnswerKind::SongList,
       "[[0,1],[[" + record("a") + "," + record("a") + "]]]", {"a", "a"}, {}, {}},
      {"artist page", AnswerKind::ArtistPage,
       "[[0,1],[[[\"id\",\"n\",,,[" + album("X") + "],[" + record("a") + "]]]]]",
       {"a"}, {}, {"X"}},
      {"album page", AnswerKind::AlbumPage,
       "[[0,1],[[[\"id\",,,,,,[" + record("a") + "," + record("b") + "]]]]]",
       {"a", "b"}, {}, {}},
      {"album page too short", AnswerKind::AlbumPage,
       "[[0,1],[[[\"id\",,,,,[" + record("a") + "]]]]]", {}, {}, {}},
      {"station list songs", AnswerKind::StationList,
       "[[0,1],[[],[[\"s\",,,,[" + record("a") + "]],[\"short\"],[\"t\",,,,[]]]]]",
       {"a"}, {}, {}},
      {"created station songs", AnswerKind::CreatedStation,
       "[[0,1],[[" + record("a") + "],\"st\"]]", {"a"}, {}, {}},
      {"created playlist entries", AnswerKind::CreatedPlaylist,
       "[[0,1],[\"pl\",,[[,,\"e1\"],[,,\"\"],[1,2]]]]", {"e1", ""},
       // artists read [1][2] whatever the kind
       {"0", "0", "2"}, {}},
      {"added entries", AnswerKind::AddedEntries,
       "{\"playlistId\":\"p\",\"songIds\":[{\"playlistEntryId\":\"e1\"},"
       "{\"playlistEntryId\":\"\"},{\"x\":1},7]}",
       {"e1"}, {}, {}},
      {"added entries of one member", AnswerKind::AddedEntries,
       "{\"songIds\":[{\"playlistEntryId\":\"e1\"}]}", {}, {}, {}},
      {"locker additions", AnswerKind::LockerAdditions,
       "[[0,1],[,[[\"e1\",\"s1\"],[\"only\"]]]]", {"e1"}, {}, {}},
      {"unknown kind", 9,
       "[[0,1],[[" + record("a") + "],[" + album("A") + "],[[,\"R\"]]]]", {},
       {"R"}, {}},
  };
  for (Case const& c : cases) {
    std::unique_ptr<IConceiver> conceiver = conceiverOf(c.answer, c.kind);
    EXPECT_EQ(c.songs, entryIdsOf(conceiver->songs())) << c.name;
    EXPECT_EQ(c.artists, namesOf(conceiver->artists())) << c.name;
    EXPECT_EQ(c.albums, namesOf(conceiver->albums())) << c.name;
  }
}

TEST_F(GooglePlayConceiverTest, ShortOrWrongShapesGiveNothing) {
  // Several answers put an object where an array belongs. A two-member object has the same size()
  // as a two-element array, so checking the size alone would let it through to an integer index,
  // which JsonCpp rejects for objects.
  std::vector<std::string> const answers = {
      "null", "0", "\"text\"", "[1]", "[[0,1]]", "[[0,1],\"x\"]",
      "[[0,1],{\"a\":1}]", "{\"a\":1,\"b\":2}", "{\"songIds\":1,\"b\":2}",
      "[[0,1],[{\"a\":1}]]", "[[0,1],[[{\"a\":1,\"b\":2}],1,2,3,4,5,6]]",
      "[[0,1],[[[[\"x\"]]],[1],[true]]]", "[[0,1],[0,[{\"a\":1,\"b\":2}]]]",
      "[[0,1],[[[{\"a\":1},1,2,3,{},5,6]]]]", "[{},{\"0\":[1,2]}]"};
  // Nine kinds times fifteen answers: whatever the kind, a wrong shape must give empty lists and
  // not throw.
  for (int kind = 0; kind <= 8; ++kind) {
    for (std::string const& answer : answers) {
      std::unique_ptr<IConceiver> conceiver = conceiverOf(answer, kind);
      EXPECT_TRUE(conceiver->songs().empty()) << kind << " " << answer;
      EXPECT_TRUE(conceiver->artists().empty()) << kind << " " << answer;
      EXPECT_TRUE(conceiver->albums().empty()) << kind << " " << answer;
      EXPECT_TRUE(conceiver->stations(boost::none).empty()) << kind << " " << answer;
    }
  }
}

// The attributes of one record with every element the conversion reads.
TEST_F(GooglePlayConceiverTest, SongRecordAttributes) {
  // The values sit at positions 0 to 5, then 13 (duration), 14 (track), 16 (disc), 18 (year), 23
  // (rating), 28 (matched key), 32 (album id) and 33 (artist id). Position 33 is the last one
  // checked, in line with the minimum of 34 elements; "beyond" at 34 shows that a longer record is
  // accepted.
  std::string const answer =
      "[[0,1],[[[\"Tid\",\"Title\",\"//img/a.jpg\",\"Artist\",\"Album\","
      "\"Album Artist\",,,,,,,,180000,3,,2,,2001,,,,,5,,,,,\"mk\",,,,"
      "\"Balbum\",\"Aartist\",\"beyond\"]]]]";
  std::vector<SongEntry> entries = conceiverOf(answer, AnswerKind::SongList)->songs();
  // Fatal, since the lines below index entries[0].
  ASSERT_EQ(1u, entries.size());
  ISong const& song = *entries[0].song();
  EXPECT_EQ("Tid", song.id());
  EXPECT_EQ("Tid", entries[0].entryId());
  EXPECT_EQ("Title", song.title());
  EXPECT_EQ("title", song.stringForKey("titleNorm"));
  EXPECT_EQ("http://img/a.jpg", song.albumArtUrl());
  EXPECT_EQ("Artist", song.artist());
  EXPECT_EQ("Album", song.album());
  EXPECT_EQ("Album Artist", song.albumArtist());
  EXPECT_EQ("mk", song.stringForKey("matchedKey"));
  EXPECT_EQ("Balbum", song.albumId());
  EXPECT_EQ("Aartist", song.artistId());
  EXPECT_EQ(180000u, song.durationMillis());
  EXPECT_EQ(3u, song.track());
  EXPECT_EQ(2u, song.uintForKey("disc"));
  EXPECT_EQ(2001u, song.uintForKey("year"));
  EXPECT_EQ(5u, song.rating());
  EXPECT_FALSE(song.isModifiable());
  EXPECT_FALSE(song.session());
  EXPECT_FALSE(song.playbackData());

  // Every conversion makes new objects.
  std::vector<SongEntry> again = conceiverOf(answer, AnswerKind::SongList)->songs();
  // Pointers differ between conversions of the same answer, so recognising a song across two of
  // them takes sameSong, not pointer equality.
  EXPECT_NE(entries[0].song(), again[0].song());
  EXPECT_TRUE(sameSong(entries[0].song(), again[0].song()));
}

// One element of a record at a time: (position, element text, key, read).
TEST_F(GooglePlayConceiverTest, ElementConversions) {
  // A row with number 0 or above is checked through uintForKey, one with -1 through stringForKey.
  struct Case {
    int position;
    std::string element;
    char const* key;
    std::string text;   // expected text, when number is negative
    long long number;   // expected number, or -1
  };
  // Ratings outside 0 to 5 become 0, and fractions are cut, so 4.7 gives 4. Numbers in quotes
  // count as 0 in number fields. Negative or too large durations also give 0. An elided element
  // reads as 0, hence the title "0" and the art address "http:0", the prefix "http:" being put
  // before whatever text is there. For the matched key, 0, "0" and "" all mean none.
  std::vector<Case> const cases = {
      {23, "0", "rating", "", 0},       {23, "5", "rating", "", 5},
      {23, "6", "rating", "", 0},       {23, "-1", "rating", "", 0},
      {23, "4.7", "rating", "", 4},     {23, "\"5\"", "rating", "", 0},
      {28, "0", "matchedKey", "", -1},  {28, "\"0\"", "matchedKey", "", -1},
      {28, "\"\"", "matchedKey", "", -1},
      {2, "", "albumArtUrl", "http:0", -1},
      {2, "\"\"", "albumArtUrl", "http:", -1},
      {1, "", "title", "0", -1},        {1, "12", "title", "12", -1},
      {1, "[1,2]", "title", "", -1},    {1, "{\"a\":1}", "title", "", -1},
      {1, "true", "title", "true", -1}, {1, "\"  padded \"", "title", "padded", -1},
      {13, "true", "durationMillis", "", 1},
      {13, "-5", "durationMillis", "", 0},
      {13, "1e30", "durationMillis", "", 0},
      {13, "1234.9", "durationMillis", "", 1234},
      {13, "\"77\"", "durationMillis", "", 0},
      {18, "18446744073709551615", "year", "", -1},
  };
  for (Case const& c : cases) {
    // Elements left empty put nothing between their commas and so are elided; a row with an empty
    // element tests just that.
    std::vector<std::string> elements(34);
    elements[0] = "\"id\"";
    elements[c.position] = c.element;
    std::string text = "[[0,1],[[[";
    for (int i = 0; i < 34; ++i) text += (i ? "," : "") + elements[i];
    text += "]]]]";
    std::vector<SongEntry> entries = conceiverOf(text, AnswerKind::SongList)->songs();
    ASSERT_EQ(1u, entries.size()) << text;
    ISong const& song = *entries[0].song();
    // The year row has -1 and is left out of the text check as well: for 2^64 - 1 the test asks no
    // particular value, just that the record still converts to one entry.
    if (c.number >= 0) {
      EXPECT_EQ(static_cast<std::uint64_t>(c.number), song.uintForKey(c.key))
          << c.element;
    } else if (std::string(c.key) != "year") {
      EXPECT_EQ(c.text, song.stringForKey(c.key)) << c.element;
    }
  }
}

TEST_F(GooglePlayConceiverTest, LockerAdditionsMakeSongsWithMatchedKeys) {
  // A locker addition is a pair of entry id and song id. The song is made from the pair alone,
  // with its id doubling as the matched key.
  std::vector<SongEntry> entries =
      conceiverOf("[[0,1],[,[[\"e1\",\"s1\"]]]]", AnswerKind::LockerAdditions)
          ->songs();
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ("e1", entries[0].entryId());
  EXPECT_EQ("s1", entries[0].song()->id());
  EXPECT_EQ("s1", entries[0].song()->stringForKey("matchedKey"));

  // Entries of created playlists carry no song.
  entries = conceiverOf("[[0,1],[\"pl\",,[[,,\"e1\"]]]]", AnswerKind::CreatedPlaylist)
                ->songs();
  ASSERT_EQ(1u, entries.size());
  EXPECT_FALSE(entries[0].valid());
}

TEST_F(GooglePlayConceiverTest, Stations) {
  // Position 6 holds a pair of source type and source id. "s4" ends at position 5 and "s5" has a
  // pair of one element, so both are dropped, while the numeric id 123 is read as text.
  std::string const answer =
      "[[0,1],[["
      "[\"s1\",\"One\",,,,,[0,\"lib-1\"]],"
      "[\"s2\",\"Two\",,,,,[0,\"lib-missing\"]],"
      "[123,\"Three\",,,,,[3,\"Artist\"]],"
      "[\"s4\",\"Four\",,,,],"
      "[\"s5\",\"Five\",,,,,[0]],"
      "[\"s6\",\"Six\",,,,,[\"x\",\"y\"]]"
      "],0]]";
  auto namesAndIds = [](std::vector<StationRecord> const& stations) {
    std::vector<std::string> out;
    for (StationRecord const& s : stations) out.push_back(s.stationId + ":" + s.name);
    return out;
  };
  std::unique_ptr<IConceiver> conceiver = conceiverOf(answer, AnswerKind::StationList);
  EXPECT_EQ((Names{"s1:One", "s2:Two", "123:Three", "s6:Six"}),
            namesAndIds(conceiver->stations(boost::none)));
  // With library ids given, a station of source type 0 stays if its source id is among them:
  // "lib-1" keeps s1, and s2 goes. Other types, even the text "x", are not filtered. The ids are
  // deliberately unsorted, so the lookup must not rely on their order.
  EXPECT_EQ((Names{"s1:One", "123:Three", "s6:Six"}),
            namesAndIds(conceiver->stations(
                std::vector<std::string>{"zzz", "lib-1", "a-0"})));
  // Other kinds hold no stations.
  EXPECT_TRUE(conceiverOf(answer, AnswerKind::SongList)->stations(boost::none).empty());
}

TEST_F(GooglePlayConceiverTest, CreatedIds) {
  // The station id is at [1][1] and may be a number, which becomes text; the playlist id is at
  // [1][0].
  EXPECT_EQ(std::string("st9"),
            conceiverOf("[[0,1],[,\"st9\"]]", AnswerKind::CreatedStation)
                ->createdStationId());
  EXPECT_EQ(std::string("42"),
            conceiverOf("[[0,1],[,42]]", AnswerKind::CreatedStation)
                ->createdStationId());
  EXPECT_EQ(std::string("pl"),
            conceiverOf("[[0,1],[\"pl\",,[]]]", AnswerKind::CreatedPlaylist)
                ->createdPlaylistId());
  // A created playlist needs its entry list at [1][2], even an empty one, before its id counts.
  EXPECT_FALSE(conceiverOf("[[0,1],[\"pl\"]]", AnswerKind::CreatedPlaylist)
                   ->createdPlaylistId());
  // Asking for the id of the other kind gives nothing, even though "st9" is where a station id
  // would be.
  EXPECT_FALSE(conceiverOf("[[0,1],[,\"st9\"]]", AnswerKind::CreatedPlaylist)
                   ->createdStationId());
  EXPECT_FALSE(conceiverOf("[1]", AnswerKind::CreatedStation)->createdStationId());
  // Ids of another type name nothing: no station or playlist is made.
  for (char const* id : {"[1]", "{\"a\":1}", "\"\"", "null"}) {
    // Names the id in any failure below, as the same two checks run for all four.
    SCOPED_TRACE(id);
    EXPECT_FALSE(conceiverOf("[[0,1],[0," + std::string(id) + "]]", AnswerKind::CreatedStation)
                     ->createdStationId());
    EXPECT_FALSE(conceiverOf("[[0,1],[" + std::string(id) + ",0,[]]]",
                             AnswerKind::CreatedPlaylist)
                     ->createdPlaylistId());
  }
}

}  // namespace
}  // namespace Tulk
