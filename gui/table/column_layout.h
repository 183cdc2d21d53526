// The song table's column widths and order as the settings file keeps them
// between runs (under "SongTableColumns"): an array, in the order the
// columns show from left to right, of objects
//   {"identifier": <the column's song key>, "width": <pixels>}
// Columns are named by identifier, so a column added or dropped by a later
// version leaves the others as they were. Which columns are hidden is not
// kept here: "HiddenColumns" says that (see column_visibility.h); a hidden
// column's width is kept for when it shows again.
//
// The stored value is read with type checks: an entry that is no object,
// names no known column or names one a second time is skipped (its column
// keeps its place); a width that is no whole number in range is left aside
// (the column keeps its width); a value that is no array counts as nothing
// stored.
//
// Thread safety: pure functions, except that the header functions touch a
// QHeaderView (GUI thread only).
#ifndef TULK_GUI_TABLE_COLUMN_LAYOUT_H_
#define TULK_GUI_TABLE_COLUMN_LAYOUT_H_

#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

#include "core/contracts/settings_keys.h"

class QHeaderView;

namespace Tulk {

struct SavedColumn {
  std::string identifier;
  int width = 0;  // 0: not known, the column keeps its width

  bool operator==(SavedColumn const& other) const {
    return identifier == other.identifier && width == other.width;
  }
};

// Widths beyond these are not taken from the settings.
inline constexpr int kSavedColumnMinimumWidth = 8;
inline constexpr int kSavedColumnMaximumWidth = 4000;

// The stored value's columns among identifiers (the table's columns by
// logical index), skipping what cannot be used (see above).
std::vector<SavedColumn> savedColumnsFromValue(Json::Value const& value,
                                               std::vector<std::string> const& identifiers);
Json::Value valueFromSavedColumns(std::vector<SavedColumn> const& columns);

// The logical indexes of identifiers in the order they show: the saved
// columns in their saved order, then the others in their present order
// (presentOrder: logical indexes left to right).
std::vector<int> shownColumnOrder(std::vector<SavedColumn> const& saved,
                                  std::vector<std::string> const& identifiers,
                                  std::vector<int> const& presentOrder);

// Gives the header the saved order and widths.
void restoreColumnLayout(QHeaderView& header, std::vector<SavedColumn> const& saved,
                         std::vector<std::string> const& identifiers);

// The header's columns left to right with their widths; a hidden column
// has the width hiddenWidth gives for its logical index (0: not known).
std::vector<SavedColumn> captureColumnLayout(QHeaderView const& header,
                                             std::vector<std::string> const& identifiers,
                                             std::function<int(int)> const& hiddenWidth);

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_COLUMN_LAYOUT_H_
