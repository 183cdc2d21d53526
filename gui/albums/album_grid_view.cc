/*
 * Sets up a wrapping icon list, connects it to a controller and answers the controller's questions
 * about visible and selected rows. Selection changes, double clicks and scrolling go out as
 * signals, and the controller acts back through the IAlbumView methods. Cell size is the list's
 * icon size, so a change of it reaches both the delegate's geometry and, by signal, the spacing. A
 * resize refits the spacing and then scrolls back to the row worth keeping.
 */
#include "gui/albums/album_grid_view.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include "gui/albums/album_browser_model.h"
#include "gui/albums/album_delegate.h"
#include "gui/albums/album_view_controller.h"
#include "gui/common/single_row_selection.h"
#include "gui/look/themed_backgrounds.h"

namespace Tulk {

// For cells 100 wide, a viewport of 200 leaves 50 on each side and gets the full 40, one of 150
// gets 25, and one of 90 gets 0.
int albumGridSpacing(int viewportWidth, int cellWidth) {
  return std::clamp((viewportWidth - cellWidth) / 2, 0, AlbumGridView::kCellSpacing);
}

AlbumGridView::AlbumGridView(QWidget* parent) : QListView(parent) {
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setUniformItemSizes(true);
  setSpacing(kCellSpacing);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  // The theme's background stays put behind the scrolling cells.
  viewport()->setAutoFillBackground(false);
  connect(this, &QAbstractItemView::iconSizeChanged, this, &AlbumGridView::fitSpacing);
}

void AlbumGridView::setController(AlbumViewController* controller) {
  setModel(controller->model());
  setItemDelegate(new AlbumDelegate(this));
  // Connected after setModel(), which creates the selection model that selectionModel() returns; a
  // later setModel() would bring a new one without this connection.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, controller,
          &AlbumViewController::selectionChanged);
  connect(this, &AlbumGridView::cellDoubleClicked, controller, &AlbumViewController::doubleClicked);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, controller,
          &AlbumViewController::scrolled);
}

void AlbumGridView::scrollToRow(int row) {
  if (model()) scrollTo(model()->index(row, 0));
}

void AlbumGridView::setCellSize(int points) { setIconSize(QSize(points, points)); }

void AlbumGridView::fitSpacing() {
  int const wanted = albumGridSpacing(viewport()->width(), iconSize().width());
  // Setting the spacing makes the list lay out its cells again, so an unchanged value is left
  // alone.
  if (spacing() != wanted) setSpacing(wanted);
}

void AlbumGridView::paintEvent(QPaintEvent* event) {
  {
    // The inner block ends this painter before the base class opens its own on the viewport; two
    // painters cannot be active on one widget at once.
    QPainter painter(viewport());
    paintAlbumViewBackground(painter, QRectF(event->rect()), QRectF(viewport()->rect()));
  }
  QListView::paintEvent(event);
}

std::vector<int> AlbumGridView::visibleRows() const {
  std::vector<int> rows;
  if (!model()) return rows;
  QRect const area = viewport()->rect();
  int const count = model()->rowCount();
  // Cells are laid out in row order: find the first in view, then walk on
  // until they leave it.
  QModelIndex const first = indexAt(QPoint(area.left() + spacing() + 1, area.top() + spacing() + 1));
  int start = first.isValid() ? first.row() : 0;
  // The probed point can fall in a gap between cells, depending on the scroll position. Then the
  // first visible row is searched from the top; if there is none, start reaches count and the
  // result is empty.
  if (!first.isValid()) {
    while (start < count && !visualRect(model()->index(start, 0)).intersects(area)) ++start;
  }
  for (int row = start; row < count; ++row) {
    QRect const cell = visualRect(model()->index(row, 0));
    // Cells beside each other share their top, so the first one that starts below the view ends
    // the search.
    if (cell.top() > area.bottom()) break;
    if (cell.intersects(area)) rows.push_back(row);
  }
  return rows;
}

std::vector<int> AlbumGridView::selectedRows() const {
  std::vector<int> rows;
  if (!selectionModel()) return rows;
  for (QModelIndex const& index : selectionModel()->selectedIndexes()) rows.push_back(index.row());
  // The selection model promises no order; resizeEvent() relies on the smallest row being first.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void AlbumGridView::selectRow(int row) { selectSingleRow(*this, row); }

void AlbumGridView::resizeEvent(QResizeEvent* event) {
  // The row is chosen before the base class handles the resize, while the old layout still tells
  // what was in view. -1 means nothing to keep, as when the grid stands at its top.
  int keep = -1;
  std::vector<int> const selected = selectedRows();
  if (!selected.empty()) {
    keep = selected.front();
  } else {
    std::vector<int> const visible = visibleRows();
    if (!visible.empty() && visible.front() != 0) keep = visible.front();
  }
  QListView::resizeEvent(event);
  fitSpacing();
  if (keep < 0) return;
  QPointer<AlbumGridView> self(this);
  // Scrolls from the event loop, after this resize has been handled. Should the model have shrunk
  // by then, index() gives an invalid index and the scroll does nothing.
  QTimer::singleShot(0, this, [self, keep] {
    if (self && self->model()) self->scrollTo(self->model()->index(keep, 0));
  });
}

void AlbumGridView::mousePressEvent(QMouseEvent* event) {
  // The base class changes the selection within this call, so selectionChanged listeners can learn
  // from isHandlingPress() that a press caused it.
  _handlingPress = true;
  QListView::mousePressEvent(event);
  _handlingPress = false;
}

void AlbumGridView::mouseDoubleClickEvent(QMouseEvent* event) {
  QListView::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  QModelIndex const index = indexAt(event->position().toPoint());
  if (index.isValid()) emit cellDoubleClicked(index.row());
}

}  // namespace Tulk
