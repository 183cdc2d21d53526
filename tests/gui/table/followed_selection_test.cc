// What the table selects and where it scrolls once its rows moved.
#include "gui/table/followed_selection.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/gui/table/table_fixture.h"

namespace Tulk {
namespace {

// The same id goes into both the song and its entry, so an entry built afresh in the loop is found
// again by rowOf, which compares entryId() alone.
SongEntry entry(std::string const& id) { return SongEntry(tableSong(id, id, "A"), id); }

TEST(FollowedSelectionTest, TheSelectedEntriesAreFoundWhereTheyNowAre) {
  // After the move: a at row 7, b at 2, c gone, d at 0.
  std::map<std::string, std::int64_t> const now = {{"a", 7}, {"b", 2}, {"d", 0}};
  // An entry that is gone answers -1 and must not reach the result: {"c", "b", "a"} yields {2, 7},
  // in ascending row order and not in the order selected.
  RowOfEntry const rowOf = [&](SongEntry const& e) -> std::int64_t {
    auto found = now.find(e.entryId());
    return found == now.end() ? -1 : found->second;
  };
  struct Case {
    char const* name;
    std::vector<std::string> selected;
    std::string current;
    // The entry that held the view, and its offset. While that entry still has a row, the offset
    // comes back unchanged (38 in, 38 out), whether or not the list was reordered.
    std::optional<std::pair<std::string, int>> anchor;
    // Matters once the anchor is missing or gone: true brings the current row into view, or goes
    // to the top if no selected entry is left; false leaves the view alone.
    bool reordered;
    std::vector<int> rows;
    int currentRow;
    FollowedSelection::Scroll scroll;
    // Stays -1, with offset 0, where scroll names no row: kToTop and kKeepScroll.
    int scrollRow;
    int offset;
  } const cases[] = {
      {"sorted, the current row was in view: it keeps its place",
       {"a", "b"}, "a", std::make_pair(std::string("a"), 38), true,
       {2, 7}, 7, FollowedSelection::kRowAtOffset, 7, 38},
      {"sorted, nothing was in view: the current row comes into view",
       {"a", "b"}, "b", std::nullopt, true,
       {2, 7}, 2, FollowedSelection::kRowIntoView, 2, 0},
      {"searched, the current one went: the first selected one is current",
       {"c", "b", "a"}, "c", std::nullopt, true,
       {2, 7}, 2, FollowedSelection::kRowIntoView, 2, 0},
      {"searched, every selected one went: to the top",
       {"c"}, "c", std::make_pair(std::string("c"), 0), true,
       {}, -1, FollowedSelection::kToTop, -1, 0},
      {"nothing selected, sorted: to the top",
       {}, "", std::nullopt, true,
       {}, -1, FollowedSelection::kToTop, -1, 0},
      {"the list changed, the anchor stays in its place",
       {"d"}, "d", std::make_pair(std::string("d"), 0), false,
       {0}, 0, FollowedSelection::kRowAtOffset, 0, 0},
      {"the list changed, nothing was in view: the view stays",
       {"b"}, "b", std::nullopt, false,
       {2}, 2, FollowedSelection::kKeepScroll, -1, 0},
      {"the list changed and the selected song went: the view stays",
       {"c"}, "c", std::nullopt, false,
       {}, -1, FollowedSelection::kKeepScroll, -1, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    KeptSelection kept;
    for (std::string const& id : c.selected) kept.entries.push_back(entry(id));
    // An empty id leaves kept.current as KeptSelection sets it up, which stands for a selection
    // without a current entry.
    if (!c.current.empty()) kept.current = entry(c.current);
    std::optional<ViewAnchor> anchor;
    if (c.anchor) anchor = ViewAnchor{entry(c.anchor->first), c.anchor->second};
    FollowedSelection const followed = followSelection(kept, anchor, rowOf, c.reordered);
    EXPECT_EQ(followed.rows, c.rows);
    EXPECT_EQ(followed.current, c.currentRow);
    EXPECT_EQ(followed.scroll, c.scroll);
    EXPECT_EQ(followed.scrollRow, c.scrollRow);
    EXPECT_EQ(followed.offset, c.offset);
  }
}

}  // namespace
}  // namespace Tulk
