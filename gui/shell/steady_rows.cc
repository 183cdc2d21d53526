/*
 * Lets a layout change above a table go through without moving the rows under the pointer.
 * change() tries it, measures how far the table moved and scrolls by as much; where that cannot
 * work it undoes the change and waits. The event filter on the table's viewport tracks pointer and
 * buttons, and runs the retry callback once the rows are free.
 */
#include "gui/shell/steady_rows.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

namespace Tulk {

SteadyRows::SteadyRows(TableSource const& table, QLayout* layout,
                       std::function<void()> const& retry, QObject* parent)
    : QObject(parent), _table(table), _layout(layout), _retry(retry) {}

// The table is asked for anew, as it may have been replaced. What was known of the pointer belongs
// to the old viewport and is dropped with it.
QTableView* SteadyRows::followedTable() {
  QTableView* const table = _table ? _table() : nullptr;
  QWidget* const viewport = table ? table->viewport() : nullptr;
  if (viewport != _viewport) {
    if (_viewport) _viewport->removeEventFilter(this);
    _viewport = viewport;
    _pointer.reset();
    _pressedOnTable = false;
    if (viewport) viewport->installEventFilter(this);
  }
  return table;
}

bool SteadyRows::rowsAimedAt(QTableView const& table) const {
  if (!table.isVisible()) return false;
  // A press begun on the table counts even when the pointer has left the rows. Asking for the real
  // button state covers a release this filter did not see.
  if (_pressedOnTable && QGuiApplication::mouseButtons() != Qt::NoButton) return true;
  // rowAt gives -1 below the last row, so empty space does not hold a change back.
  return _pointer && table.rowAt(_pointer->y()) >= 0;
}

bool SteadyRows::change(std::function<void()> const& make, std::function<void()> const& undo) {
  _waiting = false;
  QTableView* const table = followedTable();
  if (!table || !rowsAimedAt(*table)) {
    make();
    return true;
  }
  QWidget* const window = table->window();
  QScrollBar* const bar = table->verticalScrollBar();
  int const top = table->viewport()->mapTo(window, QPoint()).y();
  int const value = bar->value();
  // Laid out at once rather than with the next event round, so that the
  // rows are scrolled back before anything is painted: the layouts within
  // first (a new text's height), then the one the change goes through.
  auto const layOut = [this] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    _layout->invalidate();
    _layout->activate();
  };
  make();
  layOut();
  int const moved = table->viewport()->mapTo(window, QPoint()).y() - top;
  if (moved == 0) return true;
  // A 30 pixel note moves the table from 100 to 130; scrolling from 200 to 230 keeps the same row
  // under the pointer. Taking the note away at value 0 would need -30, which is out of range, so
  // the change is undone. The scroll bar must count pixels, not rows, for this sum to hold.
  int const kept = value + moved;
  if (table->verticalScrollMode() == QAbstractItemView::ScrollPerPixel && kept >= bar->minimum() &&
      kept <= bar->maximum()) {
    bar->setValue(kept);
    return true;
  }
  undo();
  layOut();
  // The trial layout may have clamped the scroll value, so the old one is put back.
  bar->setValue(value);
  _waiting = true;
  return false;
}

void SteadyRows::retryIfFree() {
  if (!_waiting) return;
  QTableView* const table = _table ? _table() : nullptr;
  if (table && table->viewport() == _viewport && rowsAimedAt(*table)) return;
  // Later: the retry may change the widgets this event is delivered to.
  QMetaObject::invokeMethod(this, [this] {
    // Checked again, since another change may have gone through before this queued call runs.
    if (_waiting && _retry) _retry();
  }, Qt::QueuedConnection);
}

bool SteadyRows::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _viewport) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Enter:
      _pointer = static_cast<QEnterEvent*>(event)->position().toPoint();
      break;
    case QEvent::MouseMove:
      _pointer = static_cast<QMouseEvent*>(event)->position().toPoint();
      retryIfFree();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      _pointer = static_cast<QMouseEvent*>(event)->position().toPoint();
      _pressedOnTable = true;
      break;
    case QEvent::MouseButtonRelease:
      _pointer = static_cast<QMouseEvent*>(event)->position().toPoint();
      // buttons() holds those still down after the release, so letting go of one of two keeps the
      // press.
      _pressedOnTable = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
      retryIfFree();
      break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
      _pointer = static_cast<QDropEvent*>(event)->position().toPoint();
      break;
    case QEvent::Leave:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::Hide:
      _pointer.reset();
      // After a drag the press stays noted, and rowsAimedAt drops it once no button is down.
      if (event->type() != QEvent::DragLeave && event->type() != QEvent::Drop)
        _pressedOnTable = false;
      retryIfFree();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace Tulk
