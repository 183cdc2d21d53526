/*
 * Checks the table's sort order as a list of key and ascending pairs: how it goes to a JSON
 * settings value and back, how a header click produces it, and how a sort key leads back to a
 * column. The expected orders for clicks are taken from SortedSongArray, so these tests follow its
 * expansions instead of repeating them.
 */
#include "gui/table/sort_descriptors.h"

#include <json/reader.h>

#include <gtest/gtest.h>

#include "core/model/sorted_song_array.h"

namespace Tulk {
namespace {

Json::Value parse(std::string const& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

TEST(SortDescriptorsTest, SettingsValueRoundTrip) {
  SortDescriptors const pairs = {{"albumNorm", false}, {"disc", true}, {"track", true}};
  Json::Value const stored = settingsValueFromPairs(pairs);
  EXPECT_EQ(stored, parse(R"([["albumNorm", false], ["disc", true], ["track", true]])"));
  EXPECT_EQ(pairsFromSettingsValue(stored), pairs);
}

// A stored value that is not an array gives no pairs at all, while inside an array a bad element
// is dropped alone and its neighbours keep their order. A pair needs exactly a string and a
// boolean: 1 does not pass for true.
TEST(SortDescriptorsTest, MalformedStoredValues) {
  struct Case {
    char const* json;
    SortDescriptors pairs;
  } const cases[] = {
      {"null", {}},
      {R"("artist")", {}},
      {R"({"artist": true})", {}},
      {R"([["artist"], ["year", 1], [true, "title"], ["title", false, 3]])", {}},
      {R"([["year", false], "junk", ["title", true]])", {{"year", false}, {"title", true}}},
  };
  for (Case const& c : cases) EXPECT_EQ(pairsFromSettingsValue(parse(c.json)), c.pairs) << c.json;
}

TEST(SortDescriptorsTest, HeaderClicks) {
  // "currentInstant" cannot sort: nothing changes.
  EXPECT_FALSE(sortOrderForHeaderClick("currentInstant", true));
  // The whole expansion of the clicked key, whatever was used before.
  EXPECT_EQ(*sortOrderForHeaderClick("album", false),
            SortedSongArray::sortDescriptorsForKey("album", false));
  // The column name is not itself the first sort key: "album" expands to a list led by
  // "albumNorm".
  EXPECT_EQ(sortOrderForHeaderClick("album", true)->front(), std::make_pair(std::string("albumNorm"), true));
  // An empty click sorts by artist, ascending.
  EXPECT_EQ(*sortOrderForHeaderClick("", false),
            SortedSongArray::sortDescriptorsForKey("artist", true));
  EXPECT_EQ(defaultSortOrder(), SortedSongArray::sortDescriptorsForKey(
                                    SortedSongArray::defaultSortOrder().front(), true));
}

TEST(SortDescriptorsTest, SortKeysBackToColumns) {
  struct Case {
    char const* key;
    char const* column;
  } const cases[] = {{"artistNorm", "artist"}, {"albumNorm", "album"}, {"titleNorm", "title"},
                     {"year", "year"},         {"position", "position"}, {"Norm", "Norm"}};
  // "Norm" is cut only as a suffix with something before it, so the bare key "Norm" comes back
  // whole, not as an empty column.
  for (Case const& c : cases) EXPECT_EQ(columnForSortKey(c.key), c.column);
}

}  // namespace
}  // namespace Tulk
