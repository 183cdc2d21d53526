// Keeps the rows under the pointer where they are on screen while
// something above a table appears, changes height or goes (the window's
// note): the table scrolls by as much as the change moves it. A click or a
// drag aimed at a row then takes that row. When the table cannot scroll
// that far (too few rows, or already at its top), the change waits until
// the pointer leaves the rows and no button pressed on the table is held,
// and is made then.
//
// Only a table that scrolls by pixels is kept in place; one that scrolls
// by rows waits as above.
//
// GUI thread only.
#ifndef TULK_GUI_SHELL_STEADY_ROWS_H_
#define TULK_GUI_SHELL_STEADY_ROWS_H_

#include <functional>
#include <optional>

#include <QObject>
#include <QPoint>
#include <QPointer>

class QLayout;
class QTableView;
class QWidget;

namespace Tulk {

class SteadyRows : public QObject {
  Q_OBJECT

 public:
  typedef std::function<QTableView*()> TableSource;
  // table: the table shown now (none: nothing to keep). layout: the
  // layout the change takes effect through. retry: called when a change
  // that waits may be made; it calls change again.
  SteadyRows(TableSource const& table, QLayout* layout, std::function<void()> const& retry,
             QObject* parent = nullptr);

  // Makes the change now, keeping the rows in place, and returns true; or,
  // when the rows cannot be kept in place, undoes it and returns false: the
  // change waits, and retry is called once the pointer has left the rows
  // with no button held.
  bool change(std::function<void()> const& make, std::function<void()> const& undo);
  bool waiting() const { return _waiting; }
  // Follows the pointer over the table the source gives now (called when
  // it changes).
  void followTable() { followedTable(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The table the source gives, its viewport followed from now on.
  QTableView* followedTable();
  // A row under the pointer, or a button pressed on the table still held.
  bool rowsAimedAt(QTableView const& table) const;
  void retryIfFree();

  TableSource _table;
  QLayout* _layout;
  std::function<void()> _retry;
  QPointer<QWidget> _viewport;
  // Where the pointer is over the viewport; none once it left.
  std::optional<QPoint> _pointer;
  bool _pressedOnTable = false;
  bool _waiting = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_STEADY_ROWS_H_
