// The search column answers a search exactly as the contains predicate
// does, row by row, in row order.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/model/song_keys.h"
#include "core/model/song_predicate.h"
#include "core/model/song_search_column.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

struct Fields {
  char const* artist;
  char const* album;
  char const* title;
  char const* genre;
};

class SongSearchColumnTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }

  void SetUp() override {
    // Row 3 stands for an entry without a song. Neighbouring fields and
    // rows meet in texts a word could wrongly span ("ab" across artist and
    // album of row 0, "zz" across rows 1 and 2); the last row ends in a
    // word that reaches the very end of the column.
    std::vector<Fields> const rows = {
        {"Banana", "Bob", "Summer Love", "Pop"},
        {"The Summer Club", "Winter", "lovely day", "Jazz"},
        {"", "zz top", "", "Rock"},
        {nullptr, nullptr, nullptr, nullptr},
        {"Bj\xc3\xb6rk", "Caf\xc3\xa9 Del Mar", "Sumer", "Electronic"},
        {"Love", "Summer", "Love Summer", "Love"},
        {"Sun", "Mer", "a", "summers"},
    };
    for (Fields const& row : rows) {
      if (!row.artist) {
        _songs.push_back(nullptr);
        _keys.push_back(nullptr);
        continue;
      }
      boost::shared_ptr<FakeSong> song = boost::make_shared<FakeSong>("id");
      song->setString("artist", row.artist);
      song->setString("album", row.album);
      song->setString("title", row.title);
      song->setString("genre", row.genre);
      _songs.push_back(song);
      _keys.push_back(SongKeys::of(*song));
    }
  }

  std::vector<boost::shared_ptr<FakeSong>> _songs;
  SongKeyList _keys;
};

TEST_F(SongSearchColumnTest, MatchesAsTheContainsPredicate) {
  SongSearchColumn const column(_keys);
  ASSERT_EQ(_keys.size(), column.size());
  struct Case {
    char const* field;  // "" for every searched field
    char const* text;
  };
  Case const cases[] = {
      {"", "summer"},        {"", "SUMMER love"},  {"", "love summer"}, {"", "ab"},
      {"", "zz"},            {"", "zzr"},          {"", "s"},           {"", "summers"},
      {"", "nothing"},       {"", "bj\xc3\xb6rk"}, {"", "CAF\xc3\x89"}, {"", "  "},
      {"", "r"},             {"", "ummers"},       {"", "the"},         {"", "a love"},
      {"artist", "summer"},  {"album", "summer"},  {"title", "love"},   {"genre", "love"},
      {"genre", "summers"},  {"title", "a"},       {"album", "zz top"}, {"artist", "b o"},
  };
  for (Case const& c : cases) {
    SongPredicate const predicate{std::string(c.field), std::string(c.text)};
    ASSERT_TRUE(predicate.isContains()) << c.text;
    unsigned mask = (1u << SongKeys::kSearchFieldCount) - 1;
    if (*c.field) mask = 1u << SongKeys::searchFieldIndex(c.field);
    std::vector<std::size_t> expected, found;
    for (std::size_t row = 0; row < _songs.size(); ++row)
      if (!_songs[row] || predicate(*_songs[row])) expected.push_back(row);
    column.forEachMatch(searchWords(c.text), mask, [&](std::size_t row) { found.push_back(row); });
    EXPECT_EQ(expected, found) << "'" << c.field << "' '" << c.text << "'";
  }
}

TEST_F(SongSearchColumnTest, EmptyAndKeylessColumns) {
  SongSearchColumn const empty{SongKeyList()};
  int calls = 0;
  empty.forEachMatch({"a"}, 0xF, [&](std::size_t) { ++calls; });
  EXPECT_EQ(0, calls);

  SongSearchColumn const keyless(SongKeyList(3));
  std::vector<std::size_t> found;
  keyless.forEachMatch({"a"}, 0xF, [&](std::size_t row) { found.push_back(row); });
  keyless.forEachMatch({"a"}, 0x1, [&](std::size_t row) { found.push_back(row); });
  EXPECT_EQ((std::vector<std::size_t>{0, 1, 2, 0, 1, 2}), found);
}

}  // namespace
}  // namespace Tulk
