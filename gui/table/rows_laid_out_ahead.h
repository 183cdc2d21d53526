// Lays out, while the event loop has nothing else to do, the rows just
// beyond a table's screen: the page below it and the page above it, the
// one the last scroll went towards first, nearest rows first. A scroll by
// a page then shows rows whose texts are laid out already, instead of
// laying out a whole screen while the user waits. After a scroll of at
// most a screen the rows it left behind were on screen a moment ago, laid
// out by their paint: only the page ahead is laid out then.
//
// The work goes in short slices, so input that arrives meanwhile waits at
// most one slice. Each slice asks for the screen as it is then (a scroll,
// a new list or a resize since restart() is seen) and reads the rows'
// values as they are then: a row laid out ahead is never drawn from older
// values than its paint would read.
//
// GUI thread only.
#ifndef TULK_GUI_TABLE_ROWS_LAID_OUT_AHEAD_H_
#define TULK_GUI_TABLE_ROWS_LAID_OUT_AHEAD_H_

#include <functional>
#include <vector>

#include <QObject>
#include <QTimer>

namespace Tulk {

class RowsLaidOutAhead : public QObject {
  Q_OBJECT

 public:
  // The rows on screen, first to last (first -1: none), of count rows.
  struct Screen {
    int first = -1;
    int last = -1;
    int count = 0;
  };
  typedef std::function<Screen()> ScreenReader;
  // Lays out the cells of one row.
  typedef std::function<void(int row)> RowPreparer;

  RowsLaidOutAhead(ScreenReader screen, RowPreparer prepare, QObject* parent = nullptr);

  // The screen changed: lays out the rows around it anew, once the event
  // loop is idle. down: the last scroll went down; behindShown: the page
  // behind it (above when down) was on screen before that scroll.
  void restart(bool down, bool behindShown = false);
  // Rows are still to be laid out.
  bool pending() const { return _timer.isActive(); }

  // The rows to lay out around the rows first..last of count rows, in
  // order: a page (as many rows as are on screen) on the side towards
  // down, nearest first, then, unless behindShown, a page on the other side.
  static std::vector<int> rowsAround(Screen const& screen, bool down, bool behindShown);

 private:
  void runSlice();

  ScreenReader _screen;
  RowPreparer _prepare;
  QTimer _timer;
  bool _down = true;
  bool _behindShown = false;
  // Worked out by the first slice after a restart.
  bool _planned = false;
  std::vector<int> _rows;
  std::size_t _next = 0;
};

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_ROWS_LAID_OUT_AHEAD_H_
