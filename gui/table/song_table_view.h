// The song table's view: a QTableView over a SongTableModel that tracks the
// cell under the pointer (for link highlighting and the link menu), plays
// on a double click or Return, offers the "Search for ..." menu half a
// second after a single click on a link cell unless a second click or a
// move of the pointer came first, edits a cell clicked in the one selected
// row once no second click has followed (the double-click time), asks its
// owner for context and header menus, and starts song drags.
//
// After a scroll, a new list, a change of rows or a resize, the rows just
// beyond the screen have their texts laid out while the program is idle
// (RowsLaidOutAhead): the next page paints from texts laid out already.
// What it lays out is found by text, width and font alone, so a page
// always paints as it would afresh.
//
// The view only forwards: playing, searching, copying, sorting and the
// menus' contents are decided by whoever connects to its signals.
//
// GUI thread only.
#ifndef TULK_GUI_TABLE_SONG_TABLE_VIEW_H_
#define TULK_GUI_TABLE_SONG_TABLE_VIEW_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QMenu>
#include <QPixmap>
#include <QTableView>

#include "gui/table/i_song_table_view.h"
#include "gui/table/song_table_model.h"

#include "core/model/song_entry.h"


namespace Gui {
class ITheme;
}


namespace Tulk {

class RowsLaidOutAhead;
class SongItemDelegate;

class SongTableView : public QTableView {
  Q_OBJECT

 public:
  // The delay between a click on a link cell and its menu.
  static constexpr int kLinkMenuDelayMs = 500;
  static constexpr int kRowHeight = 19;

  // The context menu's items for the rows (in index order) and the column
  // under the pointer (-1 for none); none for no menu.
  typedef std::function<std::vector<SongMenuItem>(std::vector<int> const& rows, int column)>
      MenuProvider;
  // The drag picture's size limit: a row's height and a short row's width.
  static constexpr int kDragPictureWidth = 240;

  explicit SongTableView(QWidget* parent = nullptr);

  void setSongModel(SongTableModel* model);
  SongTableModel* songModel() const { return _model; }
  SongItemDelegate* songDelegate() const { return _delegate; }
  // The core theme: its list text style's font for the cells and (bold)
  // the header titles, its rating images for the rating cells. Columns too
  // narrow for their titles in that font are widened.
  void setCoreTheme(boost::shared_ptr<Gui::ITheme> const& theme);

  int hoverRow() const { return _hoverRow; }
  int hoverColumn() const { return _hoverColumn; }
  // Recomputes the cell under the pointer from a point in the viewport
  // (outside it: none).
  void setHoverFromPoint(QPoint const& viewportPoint);

  // The first selected row in table order, or -1: the row Return plays.
  int firstSelectedRow() const;
  // Every selected row, in table order.
  std::vector<int> selectedRowsInOrder() const;
  // Selects exactly rows (whole rows) and makes current the current row
  // (-1: none) without scrolling.
  void selectRowsInOrder(std::vector<int> const& rows, int current);
  // Scrolls so that row's top is offset pixels below the viewport's top,
  // as near as the scroll range allows.
  void scrollRowTo(int row, int offset);

  // A menu of items (the caller owns it; parent may be null).
  static QMenu* menuFromItems(std::vector<SongMenuItem> const& items, QWidget* parent);
  // The picture a drag of count rows carries: the first row's title with,
  // for more rows than one, a badge with their number; never larger than
  // kDragPictureWidth by one row's height, so the drop target stays in view.
  static QPixmap dragPicture(QString const& title, int count, QFont const& font,
                             QPalette const& palette, qreal pixelRatio);

  void setMenuProvider(MenuProvider const& provider) { _menuProvider = provider; }
  // The menu shown on a right click on the header (owned by the caller).
  void setColumnMenu(QMenu* menu) { _columnMenu = menu; }
  QMenu* columnMenu() const { return _columnMenu; }
  // The "Search for ..." menu last opened, while it exists.
  QMenu* linkMenu() const { return _linkMenu; }
  // Rows beyond the screen are still to be laid out.
  bool layingOutAhead() const;
  // Painting the cell at index now would find its text laid out.
  bool isLaidOut(QModelIndex const& index) const;

  // What a click does: the single-click and double-click handlers.
  void singleClick(QModelIndex const& index, QPoint const& globalPosition);
  void doubleClick(QModelIndex const& index);

  // A new list (the model's reset) is shown from its left edge.
  void reset() override;
  // Typing finds a song by the current column's text; from a column of
  // pictures (the speaker, the thumbs), where the keyboard lands in a row,
  // by its title.
  void keyboardSearch(QString const& search) override;

 signals:
  void playRequested(Tulk::SongEntry entry);
  // Return, outside an edit: the controller plays the chosen row or the
  // keyboard's.
  void returnPressed();
  void linkSearchRequested(Tulk::SongEntry entry, QString key);
  void copyRequested();
  void headerClicked(int column);
  void columnsMoved();
  // The selected rows or the current row changed.
  void selectedRowsChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Home and End go to the first and the last song (in the current
  // column), as in a list: the songs are what the table is about, its
  // columns only their details.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  void widenSectionsToTheirTitles();
  void updateCell(int row, int column);
  void clearHoverRow();
  void openLinkMenu(int clicks, int column, int row, WeakSongEntry const& entry,
                    std::string const& key, QPoint const& globalPosition);
  void editAfterClick(QModelIndex const& index);
  // Lays out the rows around the screen anew once idle (the rows behind
  // the last scroll too unless behindShown).
  void layOutAhead(bool behindShown = false);
  // Follows the pointer through the viewport's own events.
  void notePointer(QEvent const* event);
  // The bar moved: what QAbstractItemView does then, less its question to
  // the display server of where the pointer is.
  void verticalBarMoved(int value);
  // Lays out the cells of row in the columns on screen, as painting them
  // would.
  void prepareRow(int row);

  QPointer<SongTableModel> _model;
  SongItemDelegate* _delegate;
  RowsLaidOutAhead* _ahead;
  // The last scroll went down (or nothing has scrolled yet).
  bool _scrolledDown = true;
  MenuProvider _menuProvider;
  QPointer<QMenu> _columnMenu;
  QPointer<QMenu> _linkMenu;
  int _hoverRow = -1;
  int _hoverColumn = -1;
  // Where the pointer last was over the viewport, in screen coordinates;
  // none once it left. A scroll hovers the cell now under it from this:
  // asking the display server instead is a round trip on every step.
  std::optional<QPoint> _pointer;
  // Raised by every click and key; a pending link menu or edit starts only
  // if it is unchanged.
  int _clicks = 0;
  // The release that ends a double click reports a click of its own.
  bool _swallowClick = false;
  // The last press was on the row that was the only one selected.
  bool _pressOnSelectedRow = false;
  // The entry and key of the last link menu.
  WeakSongEntry _pendingLinkEntry;
  std::string _pendingLinkKey;
};

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_SONG_TABLE_VIEW_H_
