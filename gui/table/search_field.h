// The search field of the top bar: a line edit whose leading button opens
// the search-category menu. Items by position: 0 all fields, 1 "artist",
// 2 "album", 3 "title", 4 "genre", 5 "comment". Choosing an item checks it
// and unchecks the others.
//
// GUI thread only.
#ifndef TULK_GUI_TABLE_SEARCH_FIELD_H_
#define TULK_GUI_TABLE_SEARCH_FIELD_H_

#include <optional>
#include <string>

#include <QLineEdit>

#include "gui/look/themed_backgrounds.h"

class QMenu;

namespace Tulk {

// The song key a menu position searches; none for all fields (position 0
// and any position without a key).
std::optional<std::string> searchKeyForMenuIndex(int index);
// The menu position of a key: 1 to 5 for the category keys, 0 for anything
// else (all fields).
int menuIndexForSearchKey(std::string const& key);

class SearchField : public ThemedSearchField {
  Q_OBJECT

 public:
  explicit SearchField(QWidget* parent = nullptr);

  QMenu* categoryMenu() const { return _menu; }
  // Checks the item at index alone (no signal).
  void checkCategory(int index);
  // The checked item's position, -1 when none is checked.
  int checkedCategory() const;

 signals:
  // The user chose the item at index from the menu.
  void categoryChosen(int index);

 private:
  QMenu* _menu;
};

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_SEARCH_FIELD_H_
