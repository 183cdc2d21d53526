// A bar over a long list paints again only when its knob moves by a pixel
// or reaches an end, and what it painted last always shows where the knob
// is now.
#include "gui/look/pixel_step_scroll_bar.h"

#include <functional>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace Tulk {
namespace {

// Counts its paints and keeps the knob each one drew.
class WatchedBar : public PixelStepScrollBar {
 public:
  WatchedBar() : PixelStepScrollBar(Qt::Vertical) {}
  QRect knob() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                   this);
  }
  int paints = 0;
  QRect paintedKnob;
  QRect paintedArea;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    paintedKnob = knob();
    paintedArea |= event->region().boundingRect();
    PixelStepScrollBar::paintEvent(event);
  }
};

class PixelStepScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 50,000 rows, a page of 27 on a bar 600 pixels tall.
    bar.setRange(0, 50000);
    bar.setPageStep(27);
    bar.resize(15, 600);
    bar.setValue(1000);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.paints > 0; }, 20000));
  }

  // Lets every pending paint happen.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  WatchedBar bar;
};

TEST_F(PixelStepScrollBarTest, PagesThatLeaveTheKnobInPlacePaintNothing) {
  int const before = bar.paints;
  // 80 pages: the knob moves about 25 pixels.
  for (int page = 0; page < 80; ++page) {
    bar.setValue(bar.value() + bar.pageStep());
    settle();
    ASSERT_EQ(bar.paintedKnob, bar.knob()) << "page " << page;
  }
  EXPECT_GT(bar.paints, before) << "the knob moved";
  EXPECT_LT(bar.paints - before, 40) << "most pages leave the knob where it was";
}

TEST_F(PixelStepScrollBarTest, EndsRangesAndPressesPaintAsUsual) {
  struct Case {
    char const* name;
    std::function<void(WatchedBar&)> change;
  } const cases[] = {
      {"to the end", [](WatchedBar& b) { b.setValue(b.maximum()); }},
      {"one back from the end", [](WatchedBar& b) { b.setValue(b.maximum() - 1); }},
      {"to the start", [](WatchedBar& b) { b.setValue(b.minimum()); }},
      {"one on from the start", [](WatchedBar& b) { b.setValue(b.minimum() + 1); }},
      {"a shorter list", [](WatchedBar& b) { b.setRange(0, 100); }},
      {"a page step", [](WatchedBar& b) { b.setPageStep(50); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    int const before = bar.paints;
    c.change(bar);
    settle();
    EXPECT_GT(bar.paints, before);
    EXPECT_EQ(bar.paintedKnob, bar.knob());
  }
}

// Counts what the display sends that repaints a whole bar by itself: on a
// display shared with other test programs their pointer crosses the bar,
// and the keyboard focus follows the pointer.
class WholeBarRepaints : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Enter:
      case QEvent::Leave:
      case QEvent::HoverEnter:
      case QEvent::HoverLeave:
      case QEvent::HoverMove:
      case QEvent::MouseMove:
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
      case QEvent::ActivationChange:
      case QEvent::Expose:
        ++count;
        break;
      default:
        break;
    }
    return false;
  }
  int count = 0;
};

TEST_F(PixelStepScrollBarTest, AMovingKnobPaintsOnlyItsTrackAndTheBarShowsRight) {
  QBackingStore* const store = bar.backingStore();
  ASSERT_TRUE(store && store->paintDevice()->devType() == QInternal::Image);
  WholeBarRepaints display;
  bar.installEventFilter(&display);
  bar.windowHandle()->installEventFilter(&display);
  struct Case {
    char const* name;
    int by;
  } const cases[] = {{"a few pages down", 27 * 6}, {"a leap down", 9000}, {"a leap up", -4000}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    int const from = bar.value();
    // A step that the display repainted as well is taken again.
    for (int attempt = 0;; ++attempt) {
      ASSERT_LT(attempt, 5) << "the display kept repainting the whole bar";
      bar.setValue(from);
      settle();
      int const disturbances = display.count;
      QRect const before = bar.knob();
      bar.paintedArea = QRect();
      bar.setValue(from + c.by);
      settle();
      ASSERT_NE(bar.knob(), before);
      QRect const painted = bar.paintedArea;
      // What the window shows is the bar drawn afresh, there and everywhere.
      QImage const shown = static_cast<QImage*>(store->paintDevice())->copy(bar.rect());
      QImage const fresh = bar.grab().toImage();
      if (display.count != disturbances) continue;
      EXPECT_TRUE(painted.contains(before.united(bar.knob())));
      EXPECT_LT(painted.height(), bar.height() / 2);
      EXPECT_EQ(shown.convertToFormat(fresh.format()), fresh);
      break;
    }
  }
  bar.removeEventFilter(&display);
  bar.windowHandle()->removeEventFilter(&display);
}

TEST(MovedKnobArea, CoversBothPlacesAndTheTrackBetweenWithinTheBar) {
  QRect const bar(0, 0, 15, 600);
  struct Case {
    char const* name;
    QRect painted, now, area;
  } const cases[] = {
      {"a pixel down", QRect(0, 100, 15, 20), QRect(0, 101, 15, 20), QRect(0, 98, 15, 25)},
      {"far up", QRect(0, 300, 15, 20), QRect(0, 100, 15, 20), QRect(0, 98, 15, 224)},
      {"at the bar's end", QRect(0, 570, 15, 20), QRect(0, 579, 15, 20), QRect(0, 568, 15, 32)},
  };
  for (Case const& c : cases)
    EXPECT_EQ(PixelStepScrollBar::movedKnobArea(c.painted, c.now, bar), c.area) << c.name;
}

}  // namespace
}  // namespace Tulk
