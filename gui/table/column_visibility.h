// Which columns of the song table are shown, and the header's column menu.
//
// Two causes hide a column: the user (through the header's column menu,
// kept in the settings under "HiddenColumns" as an array of column
// identifiers) and the shown song list (ISongArray::hiddenColumns). A
// column that only the list hid comes back when a list that does not hide
// it is shown. The "#" column and the columns the list hides are never
// offered in the menu.
//
// Main thread only.
#ifndef TULK_GUI_TABLE_COLUMN_VISIBILITY_H_
#define TULK_GUI_TABLE_COLUMN_VISIBILITY_H_

#include <optional>
#include <string>
#include <vector>

#include "core/contracts/settings_keys.h"

namespace Tulk {

class SettingsObserver;

struct ColumnMenuItem {
  int column;  // index into songColumns()
  std::string title;
  bool checked;  // the column is shown

  bool operator==(ColumnMenuItem const& other) const {
    return column == other.column && title == other.title && checked == other.checked;
  }
};

class ColumnVisibility {
 public:
  explicit ColumnVisibility(SettingsObserver& settings);

  // The hidden state of every column (by songColumns() index) for a list
  // that hides listHidden, given the present state. The first call reads
  // the user's hidden columns from the settings.
  std::vector<bool> update(std::vector<bool> const& hidden,
                           std::vector<std::string> const& listHidden);

  // The menu for the state update gave, in column order.
  static std::vector<ColumnMenuItem> menuItems(std::vector<bool> const& hidden,
                                               std::vector<std::string> const& listHidden);

  // Flips the first column titled title, records the user's choice in the
  // settings, and answers the state update then gives.
  std::vector<bool> toggle(std::vector<bool> const& hidden, std::string const& title,
                           std::vector<std::string> const& listHidden);

  std::vector<std::string> userHidden() const;

 private:
  void load();

  SettingsObserver& _settings;
  std::optional<std::vector<std::string>> _userHidden;
};

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_COLUMN_VISIBILITY_H_
