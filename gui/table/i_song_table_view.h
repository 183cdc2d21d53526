// What the song list controller shows and reads: the table's rows,
// selection, scroll position, columns and sort indicator, its menus, the
// song count and the message over an empty list, and the search field's
// text and category. The widgets implement it and only paint and forward
// what the user does to the controller; every decision is the
// controller's, so tests reach it without a window.
//
// Menus are described as SongMenuItem lists; the view turns them into
// menus and runs an item's action when it is chosen.
//
// GUI thread only.
#ifndef TULK_GUI_TABLE_I_SONG_TABLE_VIEW_H_
#define TULK_GUI_TABLE_I_SONG_TABLE_VIEW_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include <boost/shared_ptr.hpp>

namespace Gui {
class ITheme;
}

namespace Tulk {

class SongListController;
class SongTableModel;

// One menu item: a title with an action, or with a submenu instead.
struct SongMenuItem {
  std::string title;
  std::function<void()> action;
  std::vector<SongMenuItem> submenu;
  // A check mark (the column menu).
  bool checkable = false;
  bool checked = false;
};

class ISongTableView {
 public:
  virtual ~ISongTableView() {}

  // Forwards the user's actions to the controller from now on (called by
  // the controller's setView, which gives the model its table shows first).
  virtual void setController(SongListController* controller) = 0;
  virtual void setModel(SongTableModel* model) = 0;
  // The core theme whose rating pictures a prefixed visual theme shows.
  virtual void setRatingTheme(boost::shared_ptr<Gui::ITheme> const& theme) = 0;

  // The selected rows in table order; the current (keyboard) row or -1.
  virtual std::vector<int> selectedRows() const = 0;
  virtual int currentRow() const = 0;
  // Selects exactly these rows and makes current the current row (-1:
  // none), without scrolling.
  virtual void setSelection(std::vector<int> const& rows, int current) = 0;
  virtual void clearSelection() = 0;

  virtual void scrollToTop() = 0;
  // How far row's top is below the top of the view, while any of the row
  // is in view.
  virtual std::optional<int> rowOffsetInView(int row) const = 0;
  // Scrolls so that row's top is offset below the view's top (as near as
  // the rows allow).
  virtual void scrollRowTo(int row, int offset) = 0;
  // Scrolls row into the middle of the view unless it is in view already.
  virtual void scrollRowIntoView(int row) = 0;

  // Per model column.
  virtual std::vector<bool> hiddenColumns() const = 0;
  virtual void setHiddenColumns(std::vector<bool> const& hidden) = 0;
  // The menu of a right click on the header.
  virtual void setColumnMenu(std::vector<SongMenuItem> const& items) = 0;
  // The header's sort indicator on a model column (-1: none).
  virtual void setSortIndicator(int column, bool ascending) = 0;

  virtual void setSongCount(QString const& text) = 0;
  // The message shown over the table while its list is empty.
  virtual void showEmptyListMessage(QString const& text) = 0;
  virtual void hideEmptyListMessage() = 0;

  virtual QString searchText() const = 0;
  // Shows text without searching.
  virtual void setSearchText(QString const& text) = 0;
  // Checks one item of the search-category menu.
  virtual void checkSearchCategory(int index) = 0;
};

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_I_SONG_TABLE_VIEW_H_
