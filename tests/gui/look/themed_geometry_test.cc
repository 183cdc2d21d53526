#include "gui/look/themed_geometry.h"

#include <gtest/gtest.h>

namespace Tulk {
namespace {

using namespace ThemedGeometry;

TEST(ThemedGeometryTest, RoundButtonImages) {
  struct Case {
    char const* name;
    QRectF frame;
    double imageWidth;
    bool oval;
    int xOffset;
    bool hiRes;
    QRectF expected;
  };
  Case const cases[] = {
      // Half size, half a point lower and one point left of (10, 10, 20, 20).
      {"31 in Modern Dark", {0, 0, 40, 40}, 31, true, 0, false, {9, 10.5, 20, 20}},
      {"25 in Modern Dark", {0, 0, 40, 40}, 25, true, 0, false, {10, 10.5, 20, 20}},
      {"12 at 0.7, two wider", {0, 0, 20, 20}, 12, true, 0, false, {3, 3.5, 16, 14}},
      {"12 on a high-resolution view", {0, 0, 20, 20}, 12, true, 0, true, {3, 4.5, 16, 14}},
      {"19 at 0.75", {0, 0, 20, 20}, 19, true, 0, false, {3, 2.5, 15, 15}},
      {"19 on a high-resolution view", {0, 0, 20, 20}, 19, true, 0, true, {5, 2.5, 15, 15}},
      {"Cocoa: the truncated frame shifted by xOffset", {0.7, 1.6, 20.9, 20.9}, 20, false, 3, false, {3, 1, 20, 20}},
      {"Cocoa 17: two right", {0, 0, 20, 20}, 17, false, 0, false, {2, 0, 20, 20}},
      {"Cocoa 29: one right", {0, 0, 20, 20}, 29, false, -1, false, {0, 0, 20, 20}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(roundButtonImage(c.frame, c.imageWidth, c.oval, c.xOffset, c.hiRes), c.expected);
  }
}

TEST(ThemedGeometryTest, RectButtonBezelSlices) {
  // 28 wide: two caps and an empty middle.
  auto const slices = rectButtonBezel(QRectF(10, 5, 28, 19), QSizeF(80, 40), false);
  EXPECT_EQ(slices[0].destination, QRectF(10, 5, 14, 19));
  EXPECT_EQ(slices[1].destination.width(), 0);
  EXPECT_EQ(slices[2].destination, QRectF(24, 5, 14, 19));
  EXPECT_EQ(slices[1].source, QRectF(28, 0, 24, 40));
  // System supplied: one point shorter, the image's first row skipped.
  auto const system = rectButtonBezel(QRectF(0, 0, 60, 19), QSizeF(80, 40), true);
  EXPECT_EQ(system[0].source, QRectF(0, 1, 28, 39));
  EXPECT_EQ(system[0].destination, QRectF(0, 0, 14, 18));
  EXPECT_EQ(system[2].source, QRectF(52, 1, 28, 39));
  EXPECT_EQ(system[2].destination, QRectF(46, 0, 14, 18));
}

TEST(ThemedGeometryTest, RectButtonImages) {
  struct Case {
    QSizeF image;
    bool system;
    bool prefix;
    QRectF expected;
  };
  Case const cases[] = {
      {{40, 40}, false, true, {10, 9, 20, 20}},   // 40 high: half size
      {{19, 19}, false, true, {10.5, 9.5, 19, 19}},  // 19 high: its own size
      {{40, 40}, true, true, {0, -1, 40, 40}},    // system supplied: its own size
      {{40, 40}, false, false, {10, 10, 20, 20}},  // no prefix: one lower
  };
  for (Case const& c : cases) {
    EXPECT_EQ(rectButtonImage(QRectF(0, 0, 40, 40), c.image, c.system, c.prefix), c.expected);
  }
}

TEST(ThemedGeometryTest, SmallPieces) {
  EXPECT_EQ(mixedStateMark(QRectF(0, 0, 30, 20)), QPointF(23, 7));
  EXPECT_EQ(textImageRect(QRectF(0, 0, 40, 20), QSizeF(20, 10)), QRectF(19, 8, 10, 5));
  EXPECT_TRUE(textImageRect(QRectF(0, 0, 40, 20), QSizeF()).isNull());
  QColor const hover = highlightColorFrom(QColor(10, 20, 30, 200));
  EXPECT_EQ(hover.red(), 10);
  EXPECT_NEAR(hover.alphaF(), 200 / 255.0 * 0.6, 1e-3);
  EXPECT_EQ(headerTitleRect(QRectF(0, 0, 50, 17), "#"), QRectF(4, 3, 45, 17));
  EXPECT_EQ(headerTitleRect(QRectF(0, 0, 50, 17), "Title"), QRectF(5, 3, 45, 17));
  EXPECT_EQ(headerSeparator(QRectF(10, 0, 50, 17)), QRectF(59, 4, 1, 16));
  EXPECT_EQ(headerBottomLine(QRectF(10, 0, 50, 17)), QRectF(10, 16, 50, 1));
  AlbumArtBorder const border = albumArtBorder(QRectF(0, 0, 100, 100));
  EXPECT_EQ(border.image, QRectF(5, 5, 90, 90));
  EXPECT_EQ(border.right, QRectF(96, 1, 3, 98));
  EXPECT_EQ(searchFieldOutline(QRectF(0, 0, 100, 22)), QRectF(0.5, 0.5, 99, 21));
}

TEST(ThemedGeometryTest, HeaderTitlesBesideTheSortArrow) {
  QRectF const frame(10, 0, 50, 17);
  EXPECT_EQ(headerSortArrowBox(frame), QRectF(48, 5, 7, 7));
  // A sorted section's title ends 2 before the arrow.
  EXPECT_EQ(headerTitleRectBesideArrow(frame, "Year"), QRectF(15, 3, 31, 17));
  EXPECT_EQ(headerTitleRectBesideArrow(frame, "#"), QRectF(14, 3, 32, 17));
  // Narrower than the insets: an empty title rect, never a negative one.
  EXPECT_EQ(headerTitleRectBesideArrow(QRectF(0, 0, 10, 17), "Year").width(), 0);
  struct Case {
    char const* title;
    double titleWidth;
    int width;
  } const cases[] = {
      {"Year", 30.0, 49},
      {"Year", 30.2, 50},  // a part of a pixel takes a whole one
      {"#", 8.0, 26},      // the "#" title starts a point further left
  };
  for (Case const& c : cases) {
    int const width = headerWidthShowingTitle(c.title, c.titleWidth);
    EXPECT_EQ(width, c.width) << c.title << " " << c.titleWidth;
    // At that width the title fits exactly beside the arrow.
    EXPECT_GE(headerTitleRectBesideArrow(QRectF(0, 0, width, 17), c.title).width(), c.titleWidth);
    EXPECT_LT(headerTitleRectBesideArrow(QRectF(0, 0, width - 1, 17), c.title).width(), c.titleWidth);
  }
}

TEST(ThemedGeometryTest, SliderKnobAndBar) {
  EXPECT_EQ(sliderKnob(QRectF(10, 0, 20, 20), 12), QRectF(14, 4, 12, 12));
  // A 12-high bar is drawn as if 20 high, on the same middle line.
  SliderBar const low = sliderBar(QRectF(0, 4, 100, 12), 3, QRectF(40, 0, 20, 20));
  EXPECT_EQ(low.mid, 10);
  EXPECT_EQ(low.barY, 9);
  EXPECT_EQ(low.radius, 1.5);
  EXPECT_EQ(low.before, QRectF(0, 9, 50, 3));
  EXPECT_EQ(low.after, QRectF(50, 9, 50, 3));
  SliderBar const tall = sliderBar(QRectF(0, 0, 100, 30), 10, QRectF(-10, 0, 20, 30));
  EXPECT_EQ(tall.mid, 15);
  EXPECT_EQ(tall.barY, 10);
  // The knob at the left end: nothing before it.
  EXPECT_EQ(tall.before.width(), 0);
  EXPECT_EQ(tall.after, tall.whole);
}

TEST(ThemedGeometryTest, CorrectedCellsDrawTwoPointsTaller) {
  struct Case {
    QRectF frame;
    QRectF interior;
  };
  Case const cases[] = {
      {{0, 0, 30, 19}, {0, 0, 30, 21}},
      {{12, 3, 28, 20}, {12, 3, 28, 22}},
      {{0, 0, 0, 0}, {0, 0, 0, 2}},
  };
  for (Case const& c : cases) EXPECT_EQ(correctedInterior(c.frame), c.interior) << c.frame.x();
}

TEST(ThemedGeometryTest, VolumeKnobInEachTheme) {
  struct Case {
    char const* theme;
    QRectF knobRect;
    bool oval;
    QRectF knob;
  };
  Case const cases[] = {
      // Modern Dark: 22 points, centred.
      {"dark", {0, 0, 22, 32}, true, {0, 5, 22, 22}},
      {"dark, moved along", {40, 0, 22, 32}, true, {40, 5, 22, 22}},
      // Cocoa: 29 points, centred, then one point up.
      {"cocoa", {0, 0, 29, 32}, false, {0, 0.5, 29, 29}},
      {"cocoa, moved along", {61, 0, 29, 32}, false, {61, 0.5, 29, 29}},
  };
  for (Case const& c : cases) EXPECT_EQ(volumeKnob(c.knobRect, c.oval), c.knob) << c.theme;
}

// A notch away from the user (up) raises the value by a hundredth of the
// range, towards the user lowers it; a circular slider wraps past its ends.
TEST(ThemedGeometryTest, ScrollWheel) {
  struct Case {
    double value, minimum, maximum, notches;
    bool circular;
    double expected;
  } const cases[] = {
      {50, 0, 100, 1, false, 51},
      {50, 0, 100, -1, false, 49},
      {50, 0, 100, 3, false, 53},
      {500, 0, 1000, 1, false, 510},       // the position bar: a tenth of a percent a unit
      {0, -240, 240, 1, false, 4.8},       // an equaliser band
      {100, 0, 100, 1, false, 101},        // a linear slider is clamped by the slider itself
      {99.5, 0, 100, 1, true, 1},          // past the maximum: the minimum plus the step
      {0.5, 0, 100, -1, true, 99},         // below the minimum: the maximum less the step
  };
  for (Case const& c : cases) {
    EXPECT_NEAR(scrollWheelValue(c.value, c.minimum, c.maximum, c.notches, c.circular), c.expected, 1e-4)
        << c.value << " " << c.notches;
  }
}

TEST(ThemedGeometryTest, WindowBandsMeetOnlyTheirDirtyPart) {
  // View 600 high, top container 50: top band 74 high, bottom band 12.
  EXPECT_EQ(topGradientBand(QRectF(100, 10, 50, 20), 600, 50), QRectF(100, 0, 50, 74));
  EXPECT_TRUE(topGradientBand(QRectF(100, 300, 50, 20), 600, 50).isNull());
  EXPECT_EQ(bottomGradientBand(QRectF(0, 590, 30, 10), 600, 10), QRectF(0, 588, 30, 12));
  EXPECT_TRUE(bottomGradientBand(QRectF(0, 300, 30, 10), 600, 10).isNull());
}

}  // namespace
}  // namespace Tulk
