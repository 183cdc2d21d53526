/*
 * Lets the playback controller read and scroll a QTableView through pixel positions. It registers
 * itself with the controller on construction and unregisters on destruction. Queries give -1 or 0
 * once the view is gone, and wheel events on the viewport are reported as the user's scrolling.
 */
#include "gui/controls/table_view_playing_table.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTableView>

#include "gui/controls/playback_controls_controller.h"

namespace Tulk {

TableViewPlayingTable::TableViewPlayingTable(QTableView* view,
                                             PlaybackControlsController* controller,
                                             ShownListSource const& shownList)
    : QObject(view), _view(view), _controller(controller), _shownList(shownList) {
  // Makes the scroll bar count pixels instead of rows, so its value can be compared with rowTop
  // and rowHeight.
  _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Wheel events over the rows arrive at the viewport, not at the view itself.
  _view->viewport()->installEventFilter(this);
  _controller->setTable(this);
}

TableViewPlayingTable::~TableViewPlayingTable() { _controller->setTable(nullptr); }

std::int64_t TableViewPlayingTable::firstSelectedRow() const {
  if (!_view || !_view->selectionModel()) return -1;
  QModelIndexList const rows = _view->selectionModel()->selectedRows();
  if (rows.isEmpty()) return -1;
  // Qt does not promise selectedRows in table order, so the smallest row is searched for.
  int first = rows.first().row();
  for (QModelIndex const& index : rows) first = qMin(first, index.row());
  return first;
}

// While a jump is animated the table counts as being where it goes: the
// position recorded after starting a song is the jump's end.
double TableViewPlayingTable::scrollOrigin() const {
  if (!_view) return 0.0;
  if (_animation && _animation->state() == QAbstractAnimation::Running)
    return _animation->endValue().toInt();
  return _view->verticalScrollBar()->value();
}

void TableViewPlayingTable::scrollTo(double y, bool animate) {
  if (!_view) return;
  if (_animation) _animation->stop();
  QScrollBar* const bar = _view->verticalScrollBar();
  // Rounds, then keeps the target in the bar's range: with a maximum of 500, 620.4 becomes 500.
  int const target = qBound(bar->minimum(), static_cast<int>(y + 0.5), bar->maximum());
  if (!animate) {
    bar->setValue(target);
    return;
  }
  // No start value is set, so the animation begins wherever the bar stands.
  _animation = new QPropertyAnimation(bar, "value", bar);
  _animation->setDuration(kScrollAnimationMs);
  _animation->setEndValue(target);
  _animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Rows are measured in the table's content, from its first row.
double TableViewPlayingTable::rowTop(std::int64_t row) const {
  if (!_view) return 0.0;
  // A section's position does not depend on how far the view is scrolled.
  return _view->verticalHeader()->sectionPosition(static_cast<int>(row));
}

double TableViewPlayingTable::rowHeight(std::int64_t row) const {
  return _view ? _view->rowHeight(static_cast<int>(row)) : 0.0;
}

double TableViewPlayingTable::viewportHeight() const {
  return _view ? _view->viewport()->height() : 0.0;
}

void TableViewPlayingTable::repaintRows() {
  if (_view) _view->viewport()->update();
}

std::optional<boost::shared_ptr<ISongArray>> TableViewPlayingTable::shownList() const {
  // Without a source the answer is nothing; a source that returns a null list still counts as an
  // answer.
  if (!_shownList) return std::nullopt;
  return _shownList();
}

bool TableViewPlayingTable::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    // The user's own scrolling ends an automatic jump under way.
    if (_animation) _animation->stop();
    _controller->noteUserScroll();
  }
  // The wheel event is only observed here and still goes on to scroll the table.
  return QObject::eventFilter(watched, event);
}

}  // namespace Tulk
