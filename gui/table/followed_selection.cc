/*
 * Turns remembered entries back into row numbers through the caller's lookup, then derives the
 * current row from those rows and the scroll from both. The steps run in that order because the
 * later ones fall back on what the earlier ones found.
 */
#include "gui/table/followed_selection.h"

#include <algorithm>
#include <limits>

namespace Tulk {

namespace {

int rowIn(RowOfEntry const& rowOf, SongEntry const& entry) {
  if (!entry.valid()) return -1;
  std::int64_t const row = rowOf(entry);
  if (row < 0 || row > std::numeric_limits<int>::max()) return -1;
  return static_cast<int>(row);
}

}  // namespace

FollowedSelection followSelection(KeptSelection const& kept,
                                  std::optional<ViewAnchor> const& anchor,
                                  RowOfEntry const& rowOf, bool reordered) {
  FollowedSelection followed;
  for (SongEntry const& entry : kept.entries) {
    int const row = rowIn(rowOf, entry);
    if (row >= 0) followed.rows.push_back(row);
  }
  // The lookup results come in the old table order, and two entries may land on one row. Sorting
  // goes first because unique drops just neighbouring repeats: 7, 2, 7 becomes 2, 7.
  std::sort(followed.rows.begin(), followed.rows.end());
  followed.rows.erase(std::unique(followed.rows.begin(), followed.rows.end()),
                      followed.rows.end());
  int const current = rowIn(rowOf, kept.current);
  if (current >= 0) {
    followed.current = current;
  } else if (!followed.rows.empty()) {
    followed.current = followed.rows.front();
  }

  int const anchorRow = anchor ? rowIn(rowOf, anchor->entry) : -1;
  // A row of 0 or more implies that an anchor was given, so its offset can be read here.
  if (anchorRow >= 0) {
    followed.scroll = FollowedSelection::kRowAtOffset;
    followed.scrollRow = anchorRow;
    followed.offset = anchor->offset;
  } else if (!reordered) {
    followed.scroll = FollowedSelection::kKeepScroll;
  } else if (followed.current >= 0) {
    followed.scroll = FollowedSelection::kRowIntoView;
    followed.scrollRow = followed.current;
  } else {
    followed.scroll = FollowedSelection::kToTop;
  }
  return followed;
}

}  // namespace Tulk
