// The page of rows painted ahead of the song table's screen: which band is
// painted, which rows of a paint are copied from it, and, on the real
// table, that a page copied from it shows what painting its rows afresh
// shows, whatever changed in between.
#include "gui/table/page_painted_ahead.h"

#include <functional>

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/table/song_columns.h"
#include "gui/table/song_table_model.h"
#include "gui/table/song_table_view.h"
#include "tests/gui/support/private_display.h"
#include "tests/gui/table/table_fixture.h"

namespace Tulk {
namespace {

typedef PagePaintedAhead::Band Band;

// Set in the run of this program at twice the scale.
char const kAtTwiceTheScale[] = "TULK_TEST_TABLE_AT_TWICE_THE_SCALE";

TEST(PagePaintedAheadBandTest, AScreenOfWholeRowsBeyondTheEdgeTheLastScrollWentTowards) {
  // Rows of 10 pixels, 100 rows, a screen of 95 pixels.
  struct Case {
    char const* name;
    int offset;
    bool down;
    Band band;
  } const cases[] = {
      {"at the top, going down", 0, true, {90, 185}},
      {"in the middle, going down", 203, true, {290, 385}},
      {"near the end, going down", 880, true, {970, 1000}},
      {"at the end, going down: back up", 905, true, {815, 910}},
      {"in the middle, going up", 200, false, {105, 200}},
      {"a row cut at the top, going up", 205, false, {115, 210}},
      {"near the top, going up", 50, false, {0, 50}},
      {"at the top, going up: back down", 0, false, {90, 185}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Band const band = PagePaintedAhead::bandAhead(c.offset, 95, 1000, 10, c.down);
    EXPECT_EQ(band.top, c.band.top);
    EXPECT_EQ(band.bottom, c.band.bottom);
  }
  EXPECT_TRUE(PagePaintedAhead::bandAhead(0, 95, 0, 10, true).empty()) << "no rows";
  EXPECT_TRUE(PagePaintedAhead::bandAhead(0, 95, 60, 10, true).empty()) << "all rows shown";
}

TEST(PagePaintedAheadCopyTest, WholeRowsOfThePaintThatThePictureHoldsAsTheyLookNow) {
  QRect const screen(0, 0, 100, 95);
  QRegion const all(screen);
  auto rows = [](int top, int bottom) { return QRegion(QRect(0, top, 100, bottom - top)); };
  PagePaintedAhead picture;
  picture.canvas(QSize(100, 95), 1.0, QImage::Format_RGB32);
  EXPECT_TRUE(picture.copyable(all, screen, 90, 0, 10, 100).isEmpty()) << "nothing kept yet";
  picture.keep({90, 185}, 0);

  struct Case {
    char const* name;
    QRegion region;
    int offset;
    int rowCount;
    QRegion copied;
  } const cases[] = {
      {"a page onto the band", all, 90, 100, all},
      {"the last row's end beyond the band", all, 95, 100, rows(0, 85)},
      {"a strip onto the band", rows(60, 95), 90, 100, rows(60, 95)},
      {"a strip cutting a row", rows(65, 95), 90, 100, rows(70, 95)},
      {"the screen above the band", all, 0, 100, rows(90, 95)},
      {"fewer rows than the band", all, 90, 15, rows(0, 60)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(picture.copyable(c.region, screen, c.offset, 0, 10, c.rowCount), c.copied);
  }
  EXPECT_TRUE(picture.copyable(all, screen, 90, 30, 10, 100).isEmpty()) << "scrolled across";

  // Rows changed since: two next to each other and one apart.
  picture.markStale(120, 130);
  picture.markStale(130, 140);
  picture.markStale(165, 166);
  EXPECT_EQ(picture.copyable(all, screen, 90, 0, 10, 100), all - rows(30, 50) - rows(70, 80));
  EXPECT_FALSE(picture.serves({90, 185}, 0, 95, 0)) << "rows changed";
  picture.forget();
  EXPECT_TRUE(picture.copyable(all, screen, 90, 0, 10, 100).isEmpty()) << "forgotten";
}

TEST(PagePaintedAheadServesTest, APictureServesUntilLessThanHalfAScreenOfItIsLeftAhead) {
  // Rows of 10 pixels, 100 rows, a screen of 95 pixels, a picture of the
  // band below the top screen.
  PagePaintedAhead picture;
  picture.canvas(QSize(100, 95), 1.0, QImage::Format_RGB32);
  picture.keep({90, 185}, 0);
  struct Case {
    char const* name;
    int offset;
    bool down;
    int horizontalOffset;
    bool serves;
  } const cases[] = {
      {"the screen it was painted for", 0, true, 0, true},
      {"a few rows down", 30, true, 0, true},
      {"less than half a screen left below", 50, true, 0, false},
      {"a page down", 95, true, 0, false},
      {"scrolled across", 0, true, 20, false},
      {"going back up", 100, false, 0, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    PagePaintedAhead::Band const wanted =
        PagePaintedAhead::bandAhead(c.offset, 95, 1000, 10, c.down);
    EXPECT_EQ(picture.serves(wanted, c.offset, 95, c.horizontalOffset), c.serves);
  }
}

class PagePaintedAheadViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = TableApp::install();
    list = listOf(numberedSongs(kSongs));
    model.setContent(list);
    window.setGeometry(100, 100, 900, 300);
    table = new SongTableView(&window);
    table->setSongModel(&model);
    // As the program scrolls it: a pixel at a time.
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setGeometry(0, 0, 900, 300);
    QCursor::setPos(0, 0);
    table->installEventFilter(&shield);
    table->viewport()->installEventFilter(&shield);
  }

  void TearDown() override {
    table->removeEventFilter(&shield);
    table->viewport()->removeEventFilter(&shield);
    IApp::setInstance(nullptr);
  }

  // What the window shows of the table's rows in area (viewport
  // coordinates).
  QImage shown(QRect const& area) {
    QPoint const at = table->viewport()->mapTo(&window, area.topLeft());
    if (qEnvironmentVariableIsSet(kAtTwiceTheScale)) {
      // Alone on a display of its own, the window shows on the screen as
      // painted. (A scaled window's own pixels may only be read while it
      // paints.)
      return window.screen()
          ->grabWindow(window.winId(), at.x(), at.y(), area.width(), area.height())
          .toImage();
    }
    // On the shared display other programs' windows may cover it: its own
    // pixels.
    QPaintDevice* const device = window.backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image) return QImage();
    qreal const ratio = window.devicePixelRatioF();
    QRect const inWindow(at * ratio, area.size() * ratio);
    return static_cast<QImage*>(device)->copy(inWindow);
  }

  static int const kSongs = 200;
  boost::shared_ptr<TableApp> app;
  boost::shared_ptr<SortedSongArray> list;
  SongTableModel model;
  QWidget window;
  SongTableView* table = nullptr;
  PointerShield shield;
};

// Each case changes something between the page's picture and the scroll
// onto it; the window then shows what the table paints afresh.
TEST_F(PagePaintedAheadViewTest, APageCopiedFromThePictureShowsAsItsRowsPaintedAfresh) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QScrollBar* const bar = table->verticalScrollBar();
  int const rowHeight = SongTableView::kRowHeight;
  // A row a little way into the page below the screen.
  auto ahead = [&] { return table->rowAt(table->viewport()->height() - 1) + 3; };
  // How much of the page comes from the picture: all of it, the rows that
  // did not change, or none (every row looks different now).
  enum Copied { kAll, kSome, kNone };
  struct Case {
    char const* name;
    std::function<void()> change;
    int step;
    Copied copied;
  };
  Case const cases[] = {
      {"nothing changed", [] {}, 0, kAll},
      // No current row: making one current would scroll to it.
      {"a row ahead chosen", [&] { table->selectRowsInOrder({ahead()}, -1); }, 0, kSome},
      {"the choice moved on", [&] { table->selectRowsInOrder({ahead() + 2}, -1); }, 0, kSome},
      {"a title ahead written",
       [&] {
         model.setData(model.index(ahead(), songColumnIndex("title")),
                       QStringLiteral("A title written since"), Qt::EditRole);
       },
       0, kSome},
      {"the played song ahead", [&] { model.setPlayedEntry(list->entryAt(ahead())); }, 0, kNone},
      {"a column narrower",
       [&] { table->horizontalHeader()->resizeSection(songColumnIndex("album"), 60); }, 0, kNone},
      {"a column hidden", [&] { table->setColumnHidden(songColumnIndex("artist"), true); }, 0,
       kNone},
      {"a few rows down, nothing changed", [] {}, 3 * rowHeight + 5, kSome},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    bar->setValue(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !table->layingOutAhead(); }));
    ASSERT_FALSE(table->pageAhead().empty());
    c.change();
    bar->setValue(bar->value() + (c.step ? c.step : bar->pageStep()));
    // The scroll's paint, with what else the change asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QRegion const copied = table->copiedByLastPaint();
    int const height = table->viewport()->height();
    // What the paint drew: a page paints the whole screen, a smaller step
    // the strip it uncovered (the display moves the rest itself).
    QRect const painted(0, c.step ? height - c.step : 0, table->viewport()->width(),
                        c.step ? c.step : height);
    QImage const onScreen = shown(painted);
    ASSERT_FALSE(onScreen.isNull());
    QImage const fresh = table->viewport()->grab(painted).toImage();
    EXPECT_EQ(onScreen.convertToFormat(fresh.format()), fresh);
    int copiedHeight = 0;
    for (QRect const& rows : copied) copiedHeight += rows.height();
    switch (c.copied) {
      case kAll:
        EXPECT_GE(copiedHeight, height - rowHeight);
        break;
      case kSome:
        EXPECT_GT(copiedHeight, 0);
        EXPECT_LT(copiedHeight, height);
        break;
      case kNone:
        EXPECT_TRUE(copied.isEmpty());
        break;
    }
  }
}

// The same at twice the scale: the table's rows in twice the pixels. This
// program runs again on an X server of its own at that scale.
TEST(PagePaintedAheadScaleTest, AtTwiceTheScaleAPageShowsAsItsRowsPaintedAfresh) {
  if (qEnvironmentVariableIsSet(kAtTwiceTheScale)) GTEST_SKIP() << "the run at twice the scale";
  PrivateDisplay::Options options;
  options.screen = QSize(2400, 1200);
  PrivateDisplay display(options);
  if (!display.running()) GTEST_SKIP() << "no X server: " << display.failure().toStdString();
  PrivateDisplay::TestRun const run = display.runTests(
      "PagePaintedAheadViewTest.*", "PagePaintedAheadViewTest", "2", kAtTwiceTheScale);
  EXPECT_TRUE(run.passed) << run.output.toStdString();
}

}  // namespace
}  // namespace Tulk
