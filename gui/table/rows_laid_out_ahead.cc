/*
 * Prepares the rows near the screen in short slices driven by a zero-interval timer. restart
 * discards the old plan and starts the timer; the first slice reads the screen and fixes the row
 * order, and later slices continue from _next until the list is done.
 */
#include "gui/table/rows_laid_out_ahead.h"

#include <algorithm>
#include <utility>

#include <QElapsedTimer>

namespace Tulk {

namespace {

// About the time a slice takes: short enough that a key or a click waiting
// behind it is not felt.
qint64 const kSliceNanoseconds = 2'000'000;

}  // namespace

RowsLaidOutAhead::RowsLaidOutAhead(ScreenReader screen, RowPreparer prepare, QObject* parent)
    : QObject(parent), _screen(std::move(screen)), _prepare(std::move(prepare)) {
  // Single shot, so a slice has to start the timer again while rows remain, and an active timer is
  // what pending() reports.
  _timer.setSingleShot(true);
  _timer.setInterval(0);
  connect(&_timer, &QTimer::timeout, this, &RowsLaidOutAhead::runSlice);
}

void RowsLaidOutAhead::restart(bool down, bool behindShown) {
  _down = down;
  _behindShown = behindShown;
  _planned = false;
  _rows.clear();
  _next = 0;
  _timer.start();
}

// With rows 10 to 19 of 25 on screen and down set, the order is 20 to 24, then 9 back to 0 unless
// behindShown. An empty or inconsistent screen gives no rows.
std::vector<int> RowsLaidOutAhead::rowsAround(Screen const& screen, bool down,
                                              bool behindShown) {
  std::vector<int> rows;
  if (screen.first < 0 || screen.last < screen.first || screen.count <= 0) return rows;
  int const page = screen.last - screen.first + 1;
  auto below = [&] {
    for (int row = screen.last + 1; row <= std::min(screen.last + page, screen.count - 1); ++row)
      rows.push_back(row);
  };
  auto above = [&] {
    for (int row = screen.first - 1; row >= std::max(screen.first - page, 0); --row)
      rows.push_back(row);
  };
  if (down) {
    below();
    if (!behindShown) above();
  } else {
    above();
    if (!behindShown) below();
  }
  return rows;
}

void RowsLaidOutAhead::runSlice() {
  if (!_planned) {
    _rows = rowsAround(_screen(), _down, _behindShown);
    _next = 0;
    _planned = true;
  }
  QElapsedTimer slice;
  slice.start();
  // At least one row a slice, however slow.
  while (_next < _rows.size()) {
    // The time is checked after the row is prepared, so one slow row can overrun the slice.
    _prepare(_rows[_next++]);
    if (slice.nsecsElapsed() >= kSliceNanoseconds) break;
  }
  if (_next < _rows.size()) _timer.start();
}

}  // namespace Tulk
