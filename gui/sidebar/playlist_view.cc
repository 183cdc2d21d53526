/*
 * Turns mouse, keyboard and drag input into signals that carry row numbers, and moves the
 * selection only in selectRow, when told to. setController supplies the model, the delegate and
 * the receivers of those signals; until it has run, the methods that look up rows find none. Two
 * values outlive an event: _endsDoubleClick ties a double click to the release after it, and
 * _dropRow ties drag events to the frame that paintEvent draws.
 */
#include "gui/sidebar/playlist_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "gui/common/single_row_selection.h"
#include "gui/look/theme_manager.h"
#include "gui/look/theme_change.h"
#include "gui/look/themed_palettes.h"
#include "gui/sidebar/playlist_manager.h"
#include "gui/sidebar/sidebar_delegate.h"
#include "gui/sidebar/sidebar_model.h"

namespace Tulk {

PlaylistView::PlaylistView(QWidget* parent) : QListView(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(false);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  setDropIndicatorShown(false);
  setDefaultDropAction(Qt::CopyAction);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  applyThemeNowAndOnChange(this, [this] {
    setPalette(sidebarPalette(ThemeManager::sharedManager(), palette()));
  });
}

void PlaylistView::setController(PlaylistManager* controller) {
  setModel(controller->model());
  setItemDelegate(new SidebarDelegate(this));
  connect(this, &PlaylistView::rowAboutToBeSelected, controller, &PlaylistManager::shouldSelectRow);
  connect(this, &PlaylistView::rowClicked, controller, &PlaylistManager::singleClick);
  connect(this, &PlaylistView::rowDoubleClicked, controller, &PlaylistManager::doubleClick);
  connect(this, &PlaylistView::menuRequested, controller,
          [this, controller](int row, QPoint globalPosition) {
            QMenu* menu = controller->menuForRow(row, this);
            if (!menu) return;
            menu->exec(globalPosition);
            menu->deleteLater();
          });
}

int PlaylistView::selectedRow() const {
  if (!selectionModel()) return -1;
  QModelIndexList const rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void PlaylistView::selectRow(int row) { selectSingleRow(*this, row); }

void PlaylistView::scrollToRow(int row) {
  if (model()) scrollTo(model()->index(row, 0));
}

void PlaylistView::editRow(int row) {
  // The line edit opens with its text selected.
  if (model()) edit(model()->index(row, 0));
}

QItemSelectionModel::SelectionFlags PlaylistView::selectionCommand(QModelIndex const&,
                                                                   QEvent const*) const {
  // Qt asks here what a press, a key or setCurrentIndex does to the selection. With NoUpdate the
  // current index moves and the selected row stays, which keyPressEvent counts on.
  return QItemSelectionModel::NoUpdate;
}

void PlaylistView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    QModelIndex const index = indexAt(event->position().toPoint());
    if (index.isValid() && index.row() != selectedRow()) emit rowAboutToBeSelected(index.row());
  }
  QListView::mousePressEvent(event);
}

void PlaylistView::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  // A double click on row 4 arrives as press, release, double click, release. The first release
  // has already reported rowClicked(4); the flag swallows the second, so that one double click
  // does not count as two single ones.
  if (_endsDoubleClick) {
    _endsDoubleClick = false;
    return;
  }
  QModelIndex const index = indexAt(event->position().toPoint());
  emit rowClicked(index.isValid() ? index.row() : -1);
}

void PlaylistView::mouseDoubleClickEvent(QMouseEvent* event) {
  QListView::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  _endsDoubleClick = true;
  QModelIndex const index = indexAt(event->position().toPoint());
  emit rowDoubleClicked(index.isValid() ? index.row() : -1);
}

// With a header at 0, playlists at 1 and 2, a spacer at 3, a header at 4 and a playlist at 5, Down
// from 2 passes 3 and 4 and gives 5, End starts at 6 and gives 5, and Up from 1 finds only the
// header and gives -1.
int PlaylistView::rowForKey(int key) const {
  if (!model()) return -1;
  int const rows = model()->rowCount();
  auto isPlaylist = [this](int row) {
    return (model()->flags(model()->index(row, 0)) & Qt::ItemIsSelectable) != 0;
  };
  // From the row the last key went to: the selection follows only once the
  // playlist has become current, after keys pressed in quick succession.
  int from = currentIndex().isValid() ? currentIndex().row() : selectedRow();
  int step = 0;
  switch (key) {
    case Qt::Key_Up:
      step = -1;
      break;
    case Qt::Key_Down:
      step = 1;
      break;
    case Qt::Key_Home:
      from = -1, step = 1;
      break;
    case Qt::Key_End:
      from = rows, step = -1;
      break;
    default:
      return -1;
  }
  // Nothing selected: Down starts at the top, Up at the bottom.
  if (from < 0 && step < 0) from = rows;
  for (int row = from + step; row >= 0 && row < rows; row += step) {
    if (isPlaylist(row)) return row;
  }
  return -1;
}

void PlaylistView::keyPressEvent(QKeyEvent* event) {
  // Arrow keys on the keypad, and on macOS all arrow keys, carry KeypadModifier and must still
  // count as plain.
  bool const plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  int const key = event->key();
  bool const moves =
      key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End;
  if (!plain || !moves || state() == EditingState) {
    QListView::keyPressEvent(event);
    return;
  }
  event->accept();
  int const row = rowForKey(key);
  if (row < 0) return;
  // Moves the place the next key starts from, not the selection: two quick Downs go two playlists
  // down even if the first has not become current yet.
  setCurrentIndex(model()->index(row, 0));
  // The first and the last rows come with the headers around them.
  if (key == Qt::Key_Home) {
    scrollToTop();
  } else if (key == Qt::Key_End) {
    scrollToBottom();
  } else {
    scrollTo(model()->index(row, 0));
  }
  // As a press on the row: the controller makes its playlist current, and
  // the current playlist coming back selects it.
  if (row != selectedRow()) emit rowAboutToBeSelected(row);
}

void PlaylistView::contextMenuEvent(QContextMenuEvent* event) {
  QModelIndex const index = indexAt(event->pos());
  emit menuRequested(index.isValid() ? index.row() : -1, event->globalPos());
  event->accept();
}

QModelIndex PlaylistView::dropTarget(QDropEvent const* event) const {
  if (!model()) return QModelIndex();
  QModelIndex const index = indexAt(event->position().toPoint());
  if (!index.isValid()) return QModelIndex();
  // Row and column -1 with the index as parent is Qt's form for a drop on the item itself, the one
  // SidebarModel::dropRow reads.
  if (!model()->canDropMimeData(event->mimeData(), Qt::CopyAction, -1, -1, index))
    return QModelIndex();
  return index;
}

void PlaylistView::setDropRow(int row) {
  if (row == _dropRow) return;
  _dropRow = row;
  viewport()->update();
}

// Only the data's type is tested, since Qt sends no move events after a refused enter: a drag
// entering over a header must still be able to reach a playlist.
void PlaylistView::dragEnterEvent(QDragEnterEvent* event) {
  bool known = false;
  if (model())
    for (QString const& type : model()->mimeTypes())
      known = known || event->mimeData()->hasFormat(type);
  if (!known) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void PlaylistView::dragMoveEvent(QDragMoveEvent* event) {
  QModelIndex const target = dropTarget(event);
  setDropRow(target.isValid() ? target.row() : -1);
  if (!target.isValid()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  // The rectangle tells Qt that the answer holds across the row, so it may skip further moves
  // inside it.
  event->accept(visualRect(target));
}

void PlaylistView::dragLeaveEvent(QDragLeaveEvent* event) {
  setDropRow(-1);
  event->accept();
}

void PlaylistView::dropEvent(QDropEvent* event) {
  QModelIndex const target = dropTarget(event);
  // No leave event follows a drop, so the frame is taken away here, whether or not the drop
  // succeeds.
  setDropRow(-1);
  if (!target.isValid() ||
      !model()->dropMimeData(event->mimeData(), Qt::CopyAction, -1, -1, target)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void PlaylistView::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  if (_dropRow < 0 || !model()) return;
  QPainter painter(viewport());
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  // Inset by 1 for the 2-wide pen: on a 24-high row the lines centre on 1 and 23 and reach out to
  // 0 and 24, inside the row.
  painter.drawRect(visualRect(model()->index(_dropRow, 0)).adjusted(1, 1, -1, -1));
}

}  // namespace Tulk
