#include "gui/sidebar/playlist_view.h"

#include <QContextMenuEvent>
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

void PlaylistView::contextMenuEvent(QContextMenuEvent* event) {
  QModelIndex const index = indexAt(event->pos());
  emit menuRequested(index.isValid() ? index.row() : -1, event->globalPos());
  event->accept();
}

QModelIndex PlaylistView::dropTarget(QDropEvent const* event) const {
  if (!model()) return QModelIndex();
  QModelIndex const index = indexAt(event->position().toPoint());
  if (!index.isValid()) return QModelIndex();
  if (!model()->canDropMimeData(event->mimeData(), Qt::CopyAction, -1, -1, index))
    return QModelIndex();
  return index;
}

void PlaylistView::setDropRow(int row) {
  if (row == _dropRow) return;
  _dropRow = row;
  viewport()->update();
}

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
  event->accept(visualRect(target));
}

void PlaylistView::dragLeaveEvent(QDragLeaveEvent* event) {
  setDropRow(-1);
  event->accept();
}

void PlaylistView::dropEvent(QDropEvent* event) {
  QModelIndex const target = dropTarget(event);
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
  painter.drawRect(visualRect(model()->index(_dropRow, 0)).adjusted(1, 1, -1, -1));
}

}  // namespace Tulk
