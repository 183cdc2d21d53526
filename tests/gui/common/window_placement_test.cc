// Windows go inside the screen's available area: moved by as little as it
// takes, shrunk only when larger, never below their minimum size.
#include "gui/common/window_placement.h"

#include <gtest/gtest.h>

namespace Tulk {
namespace {

// 1680x1050 with a 28-pixel panel on top.
QRect const kLaptop(0, 28, 1680, 1022);
// A second screen right of the first, with its panel at the bottom.
QRect const kSecond(1680, 0, 1280, 992);

TEST(WindowPlacementTest, FramesAreMovedOrShrunkIntoTheAvailableArea) {
  struct Case {
    char const* name;
    QRect frame;
    QRect area;
    QSize minimum;
    QRect placed;
  };
  Case const cases[] = {
      {"inside stays", QRect(100, 100, 1000, 665), kLaptop, QSize(), QRect(100, 100, 1000, 665)},
      {"15 px below the bottom moves up", QRect(340, 400, 1000, 665), kLaptop, QSize(),
       QRect(340, 385, 1000, 665)},
      {"under the panel moves down", QRect(340, 10, 1000, 665), kLaptop, QSize(),
       QRect(340, 28, 1000, 665)},
      {"past the left edge", QRect(-50, 100, 400, 300), kLaptop, QSize(),
       QRect(0, 100, 400, 300)},
      {"past the right edge", QRect(1500, 100, 400, 300), kLaptop, QSize(),
       QRect(1280, 100, 400, 300)},
      {"taller than the area is shrunk to it", QRect(100, 50, 500, 1200), kLaptop, QSize(),
       QRect(100, 28, 500, 1022)},
      {"but not below its minimum", QRect(100, 50, 500, 1200), kLaptop, QSize(400, 1100),
       QRect(100, 28, 500, 1100)},
      {"on the second screen", QRect(2500, 700, 600, 400), kSecond, QSize(),
       QRect(2360, 592, 600, 400)},
      {"no screen leaves it", QRect(-10, -10, 50, 50), QRect(), QSize(), QRect(-10, -10, 50, 50)},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(placedInside(c.frame, c.area, c.minimum), c.placed) << c.name;
  }
}

TEST(WindowPlacementTest, AFirstRunWindowSitsCentredAndAThirdDown) {
  // The main window with its title bar.
  EXPECT_EQ(firstRunFrame(QSize(1000, 665), kLaptop), QRect(340, 147, 1000, 665));
  // Larger than a small screen: the whole of it.
  EXPECT_EQ(firstRunFrame(QSize(1000, 665), QRect(0, 0, 800, 600), QSize(720, 420)),
            QRect(0, 0, 800, 600));
  // The equaliser over the main window, then inside the screen.
  QRect const over = centredOver(QSize(480, 330), QRect(340, 760, 1000, 665));
  EXPECT_EQ(over, QRect(600, 871, 480, 330));
  EXPECT_EQ(placedInside(over, kLaptop), QRect(600, 720, 480, 330));
}

// A popup centred on its anchor, above it where there is room, and always
// inside the area: at twice the scale the screen is 840x525 to the program.
TEST(WindowPlacementTest, APopupSitsByItsAnchorInsideTheArea) {
  QRect const small(0, 0, 840, 525);
  QSize const feedback(266, 90);
  struct Case {
    char const* name;
    QSize popup;
    QRect anchor;
    QRect area;
    QRect placed;
  };
  Case const cases[] = {
      {"room all round: centred above", feedback, QRect(400, 500, 60, 20), small,
       QRect(297, 410, 266, 90)},
      {"a button at the right edge: moved left to the edge", feedback,
       QRect(770, 500, 60, 20), small, QRect(574, 410, 266, 90)},
      {"a button at the left edge: moved right", feedback, QRect(0, 500, 40, 20), small,
       QRect(0, 410, 266, 90)},
      {"no room above: below", feedback, QRect(400, 40, 60, 20), small,
       QRect(297, 60, 266, 90)},
      {"room neither above nor below: pushed down inside", feedback,
       QRect(400, 60, 60, 400), QRect(0, 0, 840, 500), QRect(297, 0, 266, 90)},
      {"wider than the area: as wide as it", QSize(900, 90), QRect(400, 500, 60, 20), small,
       QRect(0, 410, 840, 90)},
      {"the panel on top takes the room above: below", feedback, QRect(400, 100, 60, 20),
       kLaptop, QRect(297, 120, 266, 90)},
      {"no screen: as asked", feedback, QRect(770, 500, 60, 20), QRect(),
       QRect(667, 410, 266, 90)},
  };
  for (Case const& c : cases) {
    QRect const placed = popupFrame(c.popup, c.anchor, c.area);
    EXPECT_EQ(placed, c.placed) << c.name;
    if (!c.area.isEmpty()) EXPECT_TRUE(c.area.contains(placed)) << c.name;
  }
}

// A frame saved at the last run comes back on the screens there are now.
TEST(WindowPlacementTest, ASavedFrameComesBackOnTheScreensThereAreNow) {
  struct Case {
    char const* name;
    QRect saved;
    std::vector<QRect> screens;
    QSize minimum;
    QRect restored;
  };
  // The laptop's screen at a lower resolution.
  QRect const smaller(0, 28, 1280, 772);
  Case const cases[] = {
      {"unchanged screens: as saved", QRect(100, 100, 1000, 665), {kLaptop, kSecond}, QSize(),
       QRect(100, 100, 1000, 665)},
      {"on the second screen stays there", QRect(1800, 100, 1000, 665), {kLaptop, kSecond},
       QSize(), QRect(1800, 100, 1000, 665)},
      {"across both: the screen with the larger part", QRect(1500, 100, 1000, 665),
       {kLaptop, kSecond}, QSize(), QRect(1680, 100, 1000, 665)},
      {"the second screen is gone: onto the first", QRect(1800, 100, 1000, 665), {kLaptop},
       QSize(), QRect(680, 100, 1000, 665)},
      {"the screen became smaller: moved and shrunk into it", QRect(600, 300, 1000, 665),
       {smaller}, QSize(), QRect(280, 135, 1000, 665)},
      {"larger than the smaller screen: its whole area", QRect(0, 0, 1600, 1000), {smaller},
       QSize(720, 400), QRect(0, 28, 1280, 772)},
      {"never below the minimum", QRect(0, 0, 1600, 1000), {QRect(0, 0, 640, 480)},
       QSize(720, 400), QRect(0, 0, 720, 480)},
      {"far away on no screen: onto the first", QRect(-5000, -5000, 800, 600),
       {kLaptop, kSecond}, QSize(), QRect(0, 28, 800, 600)},
      {"no screens: as saved", QRect(-5000, -5000, 800, 600), {}, QSize(),
       QRect(-5000, -5000, 800, 600)},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(restoredFrame(c.saved, c.screens, c.minimum), c.restored) << c.name;
  }
}

// The frame comes back whole, title bar included, on small screens: a
// saved own size as large as the screen leaves room for the title bar.
TEST(WindowPlacementTest, ARestoredFrameKeepsItsTitleBarOnTheScreen) {
  struct Case {
    char const* name;
    QRect saved;
    QRect area;
    QRect restored;
    bool fits;
  };
  QMargins const decorations(1, 30, 1, 1);
  // 1680x1050 at twice the scale, and a 1366x768 laptop at 150 %.
  QRect const twice(0, 0, 840, 525);
  QRect const laptop(0, 0, 910, 512);
  QSize const minimum(720, 400);
  Case const cases[] = {
      {"the screen's whole size as own size: shrunk by the decorations", QRect(0, 0, 840, 525),
       twice, QRect(0, 0, 838, 494), true},
      {"the first run's size on the laptop", QRect(0, 0, 1000, 640), laptop,
       QRect(0, 0, 908, 481), true},
      {"fits with its title bar: as saved", QRect(10, 10, 730, 420), twice,
       QRect(10, 10, 730, 420), true},
      {"its bottom below the edge: moved up", QRect(100, 200, 722, 450), twice,
       QRect(100, 44, 722, 450), true},
      {"never below the minimum own size", QRect(0, 0, 1000, 640), QRect(0, 0, 640, 380),
       QRect(0, 0, 720, 400), false},
  };
  for (Case const& c : cases) {
    QRect const restored = restoredFrame(c.saved, {c.area}, minimum, decorations);
    EXPECT_EQ(restored, c.restored) << c.name;
    if (c.fits) {
      EXPECT_TRUE(c.area.contains(QRect(restored.topLeft(), restored.size().grownBy(decorations))))
          << c.name;
    }
  }
}

}  // namespace
}  // namespace Tulk
