// The sidebar's one-column list, the view of ISidebarView. It never changes
// its selection on its own (the selection follows the current playlist,
// set by its controller) and forwards the mouse to the controller: a press
// on a row that is not selected, the end of a single click (row -1 below
// the rows), a double click; a context-menu request shows the controller's
// menu for the row. Drops of songs land on rows, never between them.
//
// It takes the keyboard (Tab, a click): Up and Down ask for the playlist
// above or below the selected one, Home and End for the first or the last,
// passing over category headers and spacers, as a press on that row would.
#ifndef TULK_GUI_SIDEBAR_PLAYLIST_VIEW_H_
#define TULK_GUI_SIDEBAR_PLAYLIST_VIEW_H_

#include <QListView>

#include "gui/sidebar/i_sidebar_view.h"

namespace Tulk {

class PlaylistView : public QListView, public ISidebarView {
  Q_OBJECT

 public:
  explicit PlaylistView(QWidget* parent = nullptr);

  void setController(PlaylistManager* controller) override;
  int selectedRow() const override;
  void selectRow(int row) override;
  void scrollToRow(int row) override;
  void editRow(int row) override;
  QWidget* dialogParent() override { return this; }

 signals:
  // A press on a row that is not the selected row: the table asks whether
  // it may select it.
  void rowAboutToBeSelected(int row);
  void rowClicked(int row);
  void rowDoubleClicked(int row);
  void menuRequested(int row, QPoint globalPosition);

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(QModelIndex const& index,
                                                       QEvent const* event) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Songs are dropped on the row under the pointer, never between rows.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The playlist row a key goes to from the selected row; -1 for none.
  int rowForKey(int key) const;
  // The row under the pointer when it takes the dragged songs.
  QModelIndex dropTarget(QDropEvent const* event) const;
  void setDropRow(int row);

  bool _endsDoubleClick = false;
  int _dropRow = -1;
};

}  // namespace Tulk

#endif  // TULK_GUI_SIDEBAR_PLAYLIST_VIEW_H_
