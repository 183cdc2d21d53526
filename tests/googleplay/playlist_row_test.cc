/*
 * Checks how readPlaylistRows turns an answer's "playlists" array into rows. Trouble is contained
 * at its own level: an answer without the array gives no result, an unreadable row is dropped from
 * the list, and an unreadable song or number is dropped from its row.
 */
#include "core/googleplay/playlist_row.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/json_parser.h"

namespace Tulk {
namespace {

boost::optional<std::vector<PlaylistRow>> rowsOf(std::string const& text) {
  Json::Value answer;
  EXPECT_TRUE(Base::parseJson(text, &answer)) << text;
  return readPlaylistRows(answer);
}

// No result and an empty list are different answers: only an actual array, even an empty one,
// gives a list.
TEST(PlaylistRowTest, AnAnswerWithoutARowListSaysNothing) {
  for (char const* answer : {"[]", "5", "null", "\"p\"", "{}", "{\"playlists\":null}",
                             "{\"playlists\":{}}", "{\"playlists\":5}"})
    EXPECT_FALSE(rowsOf(answer)) << answer;
  ASSERT_TRUE(rowsOf("{\"playlists\":[]}"));
  EXPECT_TRUE(rowsOf("{\"playlists\":[]}")->empty());
}

// A row needs a non-empty scalar playlistId and a playlist array. A missing or null type reads as
// 0, but one that is no integer or exceeds int drops the row: 2147483648 is one past the largest
// int. An unreadable title or token only becomes empty or is ignored.
TEST(PlaylistRowTest, RowsThatCannotBeReadAreLeftOut) {
  struct Case {
    char const* row;
    int type;  // -1: the row is left out
    char const* title;
  } const cases[] = {
      {"{\"playlistId\":\"p\",\"playlist\":[],\"title\":\"T\",\"type\":5}", 5, "T"},
      {"{\"playlistId\":\"p\",\"playlist\":[]}", 0, ""},
      {"{\"playlistId\":\"p\",\"playlist\":[],\"type\":null}", 0, ""},
      {"{\"playlistId\":\"p\",\"playlist\":[],\"type\":5.0}", 5, ""},
      {"{\"playlistId\":7,\"playlist\":[],\"title\":[\"T\"],\"token\":{}}", 0, ""},
      {"{\"playlistId\":\"p\",\"playlist\":[],\"type\":\"5\"}", -1, ""},
      {"{\"playlistId\":\"p\",\"playlist\":[],\"type\":true}", -1, ""},
      {"{\"playlistId\":\"p\",\"playlist\":[],\"type\":2.5}", -1, ""},
      {"{\"playlistId\":\"p\",\"playlist\":[],\"type\":2147483648}", -1, ""},
      {"{\"playlistId\":\"p\",\"playlist\":[],\"type\":18446744073709551615}", -1, ""},
      {"{\"playlistId\":\"p\",\"playlist\":[],\"type\":1e308}", -1, ""},
      {"{\"playlistId\":\"p\",\"playlist\":[],\"type\":[5]}", -1, ""},
      {"{\"playlistId\":\"\",\"playlist\":[]}", -1, ""},
      {"{\"playlistId\":[\"p\"],\"playlist\":[]}", -1, ""},
      {"{\"playlistId\":\"p\"}", -1, ""},
      {"{\"playlistId\":\"p\",\"playlist\":{}}", -1, ""},
      {"[\"p\"]", -1, ""},
      {"null", -1, ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.row);
    boost::optional<std::vector<PlaylistRow>> const rows =
        rowsOf("{\"playlists\":[" + std::string(c.row) + "]}");
    // The list is present even when its single row is dropped, so a bad row does not void the
    // answer.
    ASSERT_TRUE(rows);
    if (c.type < 0) {
      EXPECT_TRUE(rows->empty());
      continue;
    }
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].type, c.type);
    EXPECT_EQ((*rows)[0].title, c.title);
    EXPECT_FALSE((*rows)[0].id.empty());
  }
}

TEST(PlaylistRowTest, ARowsSongsAreReadWithIt) {
  boost::optional<std::vector<PlaylistRow>> const rows = rowsOf(
      "{\"playlists\":[{\"playlistId\":\"p\",\"token\":\"t\",\"playlist\":"
      "[{\"id\":\"a-1\",\"playlistEntryId\":\"e-1\"},5,{\"id\":\"a-2\",\"track\":1e19}]}]}");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].token, "t");
  // The bare 5 is dropped, leaving two of three entries. The second has no playlistEntryId, so
  // entryId() gives its id, "a-2"; its track of 1e19 is above 2^63-1, about 9.22e18, so the number
  // is left out while the song stays.
  ASSERT_EQ((*rows)[0].songs.size(), 2u);
  EXPECT_EQ((*rows)[0].songs[0].entryId(), "e-1");
  EXPECT_EQ((*rows)[0].songs[1].entryId(), "a-2");
  EXPECT_TRUE((*rows)[0].songs[1].numbers.empty());
}

}  // namespace
}  // namespace Tulk
