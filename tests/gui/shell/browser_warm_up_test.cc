/*
 * Checks when BrowserWarmUp runs its start callback: at once, after a table has painted rows, or
 * after a fallback time. The callbacks count their calls in a local variable, so a second start
 * shows up as 2. PaintCounter watches the same viewport, which lets a test wait for a real paint
 * before it judges that count. The table cases need a running event loop and a window system that
 * exposes windows.
 */
#include "gui/shell/browser_warm_up.h"

#include <QEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace Tulk {
namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  // Returning false passes the event on, so the widget still paints while it is being counted.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// A minute in milliseconds, far longer than the five seconds qWaitFor waits by default, so a start
// seen in these tests cannot come from the fallback.
int const kLongFallback = 60000;

TEST(BrowserWarmUpTest, AFirstSignInStartsAtOnce) {
  QTableView table;
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&table),
                                  static_cast<QAbstractItemView*>(nullptr)}) {
    int starts = 0;
    BrowserWarmUp const warmUp(false, view, kLongFallback, [&] { ++starts; });
    EXPECT_EQ(1, starts);
    EXPECT_TRUE(warmUp.started());
  }
  int starts = 0;
  BrowserWarmUp const noTable(true, nullptr, kLongFallback, [&] { ++starts; });
  EXPECT_EQ(1, starts) << "nothing to wait for";
}

TEST(BrowserWarmUpTest, AStoredSignInWaitsForTheTableDrawnWithRows) {
  QStandardItemModel model(0, 2);
  QTableView table;
  table.setModel(&model);
  int starts = 0;
  BrowserWarmUp const warmUp(true, &table, kLongFallback, [&] { ++starts; });
  // An item view paints its rows on the viewport, so a filter on the table itself would miss those
  // paints.
  PaintCounter const paints(table.viewport());
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  ASSERT_TRUE(QTest::qWaitFor([&] { return paints.paints > 0; }));
  // Lets a start queued by the paint run now, otherwise the zero below could pass too early.
  QCoreApplication::processEvents();
  EXPECT_EQ(0, starts) << "an empty table is not the library drawn";

  model.appendRow({new QStandardItem("One"), new QStandardItem("Ann")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return starts > 0; }));
  // Later paints start nothing more.
  int const drawn = paints.paints;
  table.viewport()->update();
  ASSERT_TRUE(QTest::qWaitFor([&] { return paints.paints > drawn; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(1, starts);
}

TEST(BrowserWarmUpTest, AHiddenTableStartsAfterTheFallback) {
  QStandardItemModel model(1, 1);
  QTableView table;
  table.setModel(&model);
  int starts = 0;
  // The table is not shown yet, so no paint can come first and the 30 ms fallback has to cause the
  // start.
  BrowserWarmUp const warmUp(true, &table, 30, [&] { ++starts; });
  EXPECT_EQ(0, starts);
  ASSERT_TRUE(QTest::qWaitFor([&] { return starts > 0; }));
  EXPECT_TRUE(warmUp.started());
  // Shown afterwards: drawn with its row, it starts nothing more.
  PaintCounter const paints(table.viewport());
  table.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return paints.paints > 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(1, starts);
}

}  // namespace
}  // namespace Tulk
