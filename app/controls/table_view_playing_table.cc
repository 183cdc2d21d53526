/*
 * Lets the playback controller read and scroll a QTableView through a small interface. Calls from
 * the controller read the selection and geometry or move the scroll bar, while wheel events travel
 * the other way through an event filter on the viewport. The object is a child of the view and is
 * the controller's table from construction to destruction, so the controller must outlive it.
 */
#include "app/controls/table_view_playing_table.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTableView>

#include "app/controls/playback_controls_controller.h"

namespace Tulk {

TableViewPlayingTable::TableViewPlayingTable(QTableView* view,
                                             PlaybackControlsController* controller)
    : QObject(view), _view(view), _controller(controller) {
  // With this mode the scroll bar counts pixels, the unit of rowTop and rowHeight; counting rows
  // would make scrollTo's targets meaningless.
  _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _view->viewport()->installEventFilter(this);
  _controller->setTable(this);
}

TableViewPlayingTable::~TableViewPlayingTable() { _controller->setTable(nullptr); }

std::int64_t TableViewPlayingTable::selectedRow() const {
  if (!_view || !_view->selectionModel()) return -1;
  QModelIndexList const rows = _view->selectionModel()->selectedRows();
  if (rows.isEmpty()) return -1;
  int first = rows.first().row();
  // The selection is not sorted by row, so the smallest is sought: rows 7, 3 and 5 give 3.
  for (QModelIndex const& index : rows) first = qMin(first, index.row());
  return first;
}

double TableViewPlayingTable::scrollOrigin() const {
  return _view ? _view->verticalScrollBar()->value() : 0.0;
}

void TableViewPlayingTable::scrollTo(double y, bool animate) {
  if (!_view) return;
  QScrollBar* const bar = _view->verticalScrollBar();
  // Rounded, then held to the bar's range: 120.6 becomes 121, or 100 if the bar ends there.
  int const target = qBound(bar->minimum(), static_cast<int>(y + 0.5), bar->maximum());
  if (!animate) {
    bar->setValue(target);
    return;
  }
  QPropertyAnimation* const animation = new QPropertyAnimation(bar, "value", bar);
  animation->setDuration(250);
  // No start value is set, so the movement begins wherever the bar stands.
  animation->setEndValue(target);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Rows are measured in the table's content, from its first row.
double TableViewPlayingTable::rowTop(std::int64_t row) const {
  if (!_view) return 0.0;
  return _view->verticalHeader()->sectionPosition(static_cast<int>(row));
}

double TableViewPlayingTable::rowHeight(std::int64_t row) const {
  return _view ? _view->rowHeight(static_cast<int>(row)) : 0.0;
}

double TableViewPlayingTable::viewportHeight() const {
  return _view ? _view->viewport()->height() : 0.0;
}

void TableViewPlayingTable::reload() {
  // Only a repaint: the visible cells are drawn afresh, while selection and scroll position stay.
  if (_view) _view->viewport()->update();
}

bool TableViewPlayingTable::eventFilter(QObject* watched, QEvent* event) {
  // The event is noted but not consumed, so the view still scrolls.
  if (event->type() == QEvent::Wheel) _controller->noteUserScroll();
  return QObject::eventFilter(watched, event);
}

}  // namespace Tulk
