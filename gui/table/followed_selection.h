// The song table's selection follows the selected songs, not their row
// numbers: when the rows move under it (a sort, a search, a change of the
// shown list) the same entries are selected again where they now are, and
// the row the user was looking at stays in view.
//
// KeptSelection is what the table remembers of its selection whenever it
// changes; followSelection decides, once the rows have moved, what to
// select and where to scroll. Plain values and a function; no Qt view.
#ifndef TULK_GUI_TABLE_FOLLOWED_SELECTION_H_
#define TULK_GUI_TABLE_FOLLOWED_SELECTION_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/model/song_entry.h"

namespace Tulk {

struct KeptSelection {
  // The selected entries in table order, and the rows they were on.
  std::vector<SongEntry> entries;
  std::vector<int> rows;
  // The entry of the current (keyboard) row, when it is selected.
  SongEntry current;
};

// A selected entry that was in view before the rows moved, and how far
// its row's top was from the top of the view.
struct ViewAnchor {
  SongEntry entry;
  int offset = 0;
};

struct FollowedSelection {
  enum Scroll {
    kKeepScroll,    // the view stays where it is
    kToTop,         // the view goes to the first row
    kRowAtOffset,   // scrollRow's top goes offset below the view's top
    kRowIntoView,   // scrollRow is brought into view
  };
  // The rows to select, in table order, and the current row (-1: none).
  std::vector<int> rows;
  int current = -1;
  Scroll scroll = kKeepScroll;
  int scrollRow = -1;
  int offset = 0;
};

// Where an entry's row is now; -1 when the list no longer shows it.
typedef std::function<std::int64_t(SongEntry const&)> RowOfEntry;

// Selects the kept entries the list still shows. The anchor, when still
// shown, keeps its place in the view. Otherwise, after a sort or a search
// (reordered) the view goes to the current, else the first, selected row,
// or to the top when nothing stays selected; after a change of the list's
// entries it stays where it is.
FollowedSelection followSelection(KeptSelection const& kept,
                                  std::optional<ViewAnchor> const& anchor,
                                  RowOfEntry const& rowOf, bool reordered);

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_FOLLOWED_SELECTION_H_
