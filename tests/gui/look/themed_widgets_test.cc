/*
 * Drives the themed caption, button, slider, header and search field as a user or the program
 * would, and judges them by their values and by what they paint. Many tests grab a picture, change
 * one thing, grab again and compare pixels, so the first grab has to come before the change. Input
 * is sent as events straight to the widget, which makes its effect visible on the next line. Where
 * the look matters, a test chooses the theme first; the shared fixture restores the stored one
 * afterwards.
 */
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "gui/look/theme_manager.h"
#include "gui/look/theme_change.h"
#include "gui/look/themed_backgrounds.h"
#include "gui/look/themed_button.h"
#include "gui/look/themed_header_view.h"
#include "gui/look/themed_slider.h"
#include "tests/gui/look/theme_choosing_test.h"

namespace Tulk {
namespace {

using ThemedWidgetsTest = ThemeChoosingTest;

TEST_F(ThemedWidgetsTest, SwitchingTheThemeRepaintsWithoutRestart) {
  choose("ThemeCocoa");
  QWidget window;
  window.resize(200, 120);
  auto* caption = new NowPlayingCaption(&window);
  caption->setGeometry(0, 0, 200, 17);
  auto* button = new ThemedButton(ThemedButton::Round, &window);
  button->setGeometry(0, 30, 40, 40);
  auto* slider = new ThemedSlider(ThemedSlider::Volume, Qt::Horizontal, &window);
  slider->setGeometry(0, 80, 200, 30);
  // The baseline has to be taken before the second choice. The same widget objects are grabbed
  // again later, so a difference shows that living widgets follow the theme, not just newly made
  // ones.
  QImage const light = window.grab().toImage();
  EXPECT_EQ(slider->knobImage(), "knob-big-cocoa");
  EXPECT_EQ(slider->knobSize(), 29);
  choose("ThemeModernDark");
  EXPECT_EQ(slider->knobImage(), "knob-big");
  EXPECT_EQ(slider->knobSize(), 22);
  QImage const dark = window.grab().toImage();
  // The caption gets its dark gradient, the button its round bezel.
  EXPECT_NE(light.pixelColor(100, 8), dark.pixelColor(100, 8));
  EXPECT_NE(light.pixelColor(20, 50), dark.pixelColor(20, 50));
}

// Setting the slider down stands in for a held knob. The refused 300 is given again after the
// release, so the test does not depend on whether a refused value is remembered.
TEST_F(ThemedWidgetsTest, ProgramValuesWaitWhileTheUserHoldsTheKnob) {
  ThemedSlider slider(ThemedSlider::Position);
  slider.setRange(0, 1000);
  slider.setValueFromProgram(100);
  EXPECT_EQ(slider.value(), 100);
  slider.setSliderDown(true);
  slider.setValueFromProgram(300);
  EXPECT_EQ(slider.value(), 100);
  slider.setSliderDown(false);
  slider.setValueFromProgram(300);
  EXPECT_EQ(slider.value(), 300);
}

TEST_F(ThemedWidgetsTest, AClickOnTheBarPutsTheKnobThereAndDragsOn) {
  struct Case {
    Qt::Orientation orientation;
    double pressAt;  // along the slider, 0 at its left or top edge
    double moveTo;
    int pressed;     // the value at the press and after the move, about
    int moved;
  };
  // The value grows to the right, but upwards on a vertical slider: a press at 0.25 from the top
  // of 400 pixels is pixel 100 and means about 750 of 1000. The tolerance of 25 is 2.5 percent of
  // the range, or 10 of the 400 pixels.
  for (Case const& c : std::vector<Case>{{Qt::Horizontal, 0.75, 0.25, 750, 250},
                                         {Qt::Horizontal, 0.1, 0.9, 100, 900},
                                         {Qt::Vertical, 0.25, 0.75, 750, 250}}) {
    ThemedSlider slider(ThemedSlider::Position, c.orientation);
    slider.setRange(0, 1000);
    slider.resize(c.orientation == Qt::Horizontal ? QSize(400, 20) : QSize(20, 400));
    QSignalSpy changes(&slider, &QSlider::valueChanged);
    auto at = [&](double along) {
      int const pixel = static_cast<int>(along * 400);
      return c.orientation == Qt::Horizontal ? QPoint(pixel, 10) : QPoint(10, pixel);
    };
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, at(c.pressAt));
    EXPECT_NEAR(slider.value(), c.pressed, 25) << c.pressAt;
    EXPECT_TRUE(slider.isSliderDown()) << c.pressAt;
    EXPECT_GE(changes.count(), 1) << c.pressAt;
    slider.setValueFromProgram(0);
    EXPECT_NEAR(slider.value(), c.pressed, 25) << "the program waits while the knob is held";
    // No button changes state in a move, but the left one is listed as held, which is what makes
    // this a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(at(c.moveTo)), slider.mapToGlobal(QPointF(at(c.moveTo))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    EXPECT_NEAR(slider.value(), c.moved, 25) << c.pressAt;
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, at(c.moveTo));
    EXPECT_FALSE(slider.isSliderDown());
  }
}

// Wheel up (Qt's angle delta above 0, away from the user) raises the value
// by a hundredth of the range, horizontal and vertical sliders alike.
TEST_F(ThemedWidgetsTest, WheelUpRaisesTheValueByAHundredthOfTheRange) {
  for (Qt::Orientation const orientation : {Qt::Horizontal, Qt::Vertical}) {
    SCOPED_TRACE(orientation == Qt::Horizontal ? "horizontal" : "vertical");
    ThemedSlider slider(ThemedSlider::Volume, orientation);
    slider.setRange(0, 200);
    slider.setValue(100);
    // One wheel notch is an angle of 120. With a range of 200 a notch is worth 2, so 120 takes 100
    // to 102, and -240, two notches the other way, takes it on to 98.
    auto turn = [&slider](int angle) {
      QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, angle), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(&slider, &wheel);
    };
    turn(120);
    EXPECT_EQ(slider.value(), 102);
    turn(-240);
    EXPECT_EQ(slider.value(), 98);
  }
}

// The "1" of repeating one song hangs from a point 7 left of the
// button's right edge and 3 above its middle: it is drawn whole inside the
// button, below that point, near the right edge only.
TEST_F(ThemedWidgetsTest, MixedRepeatButtonShowsItsMarkWholeInside) {
  for (char const* theme : {"ThemeCocoa", "ThemeModernDark"}) {
    SCOPED_TRACE(theme);
    choose(theme);
    // As the bottom bar shows it.
    ThemedButton repeat(ThemedButton::Rect);
    repeat.setImageName("repeatsmall");
    repeat.setCorrected(true);
    repeat.setCheckable(true);
    repeat.setChecked(true);
    // The hint is asked for after the image and the correction are set, so that it can take them
    // into account.
    repeat.resize(repeat.sizeHint());
    // The button is already checked in this picture, so the mixed state is the only difference
    // between the two grabs.
    QImage const plain = repeat.grab().toImage();
    repeat.setMixed(true);
    QImage const mixed = repeat.grab().toImage();
    // Collects the bounding box of the pixels that differ, starting from an empty rectangle; it
    // stays empty if the mark is not drawn.
    QRect ink;
    for (int x = 0; x < plain.width(); ++x)
      for (int y = 0; y < plain.height(); ++y)
        if (plain.pixel(x, y) != mixed.pixel(x, y)) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "the mark shows";
    // For a button 30 wide and 20 high, the mark hangs from (23, 7). The checks allow one pixel of
    // spill above and to the left, so its ink may start at row 6 and column 22.
    double const hangsFrom = repeat.height() / 2.0 - 3;
    EXPECT_GE(ink.top(), hangsFrom - 1) << "not above its point";
    // bottom() is the last row the ink occupies, so staying below height - 1 keeps the button's
    // lowest row free of it, a sign that the figure is not cut off there.
    EXPECT_LT(ink.bottom(), repeat.height() - 1) << "inside the bottom edge";
    EXPECT_GE(ink.height(), 5) << "the whole figure";
    EXPECT_GE(ink.left(), repeat.width() - 8) << "near the right edge only";
    EXPECT_LT(ink.right(), repeat.width() - 1) << "inside the right edge";
  }
}

TEST_F(ThemedWidgetsTest, HeaderPaintsOnlyThePrimarySortIndicator) {
  choose("ThemeCocoa");
  QStandardItemModel model(1, 3);
  model.setHorizontalHeaderLabels({"#", "Title", "Artist"});
  ThemedHeaderView header;
  header.setModel(&model);
  header.resize(300, 20);
  // Three sections of 100 fill the width of 300, so section n covers the columns from n * 100,
  // which the comparison below relies on.
  for (int i = 0; i < 3; ++i) header.resizeSection(i, 100);
  QImage const none = header.grab().toImage();
  header.setPrimarySort(1, Qt::DescendingOrder);
  QImage const sorted = header.grab().toImage();
  auto sectionDiffers = [&](int section) {
    for (int x = section * 100; x < section * 100 + 100; ++x)
      for (int y = 0; y < 20; ++y)
        if (none.pixel(x, y) != sorted.pixel(x, y)) return true;
    return false;
  };
  EXPECT_FALSE(sectionDiffers(0));
  EXPECT_TRUE(sectionDiffers(1));
  EXPECT_FALSE(sectionDiffers(2));
  // The light theme's bottom line is 203 grey.
  EXPECT_EQ(QColor(none.pixel(150, 19)), ThemeManager::white(203).toRgb());
}

// Counts the paint events one widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  // Returning false lets the event go on to the widget; true would swallow it and the field would
  // never paint.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(ThemedWidgetsTest, SearchFieldOnScreenPaintsOnlyWhenAskedInEitherTheme) {
  for (char const* themeName : {"ThemeCocoa", "ThemeModernDark"}) {
    SCOPED_TRACE(themeName);
    choose(themeName);
    ThemedSearchField field;
    field.setPlaceholderText("Search");
    field.resize(180, 22);
    PaintCounter counter;
    field.installEventFilter(&counter);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    // A paint can schedule another one, so a single pass might miss it. Twenty passes give a field
    // that keeps asking for repaints while painting the chance to show up in the count.
    auto runEventLoop = [] {
      for (int pass = 0; pass < 20; ++pass) QCoreApplication::processEvents();
    };
    // The first paints after showing are let through here, and the counter is reset only
    // afterwards, so what it counts next was caused by no change at all.
    runEventLoop();
    ASSERT_GT(counter.paints, 0);
    counter.paints = 0;
    // Nothing changed: no paint may follow.
    runEventLoop();
    EXPECT_EQ(counter.paints, 0);
    // A theme change still reaches the field's frame.
    EXPECT_EQ(field.hasFrame(), std::string(themeName) == "ThemeCocoa");
  }
}

}  // namespace
}  // namespace Tulk
