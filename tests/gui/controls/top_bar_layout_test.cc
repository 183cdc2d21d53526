// The top bar's geometry as tables of cases: the horizontal layout, the
// height of the bar and the area below it, the share button's room.
#include "gui/controls/top_bar_layout.h"

#include <gtest/gtest.h>

namespace Tulk {
namespace {

TopBarInputs standardBar() {
  TopBarInputs in;
  in.volumeHolderX = 156;
  in.volumeHolderWidth = 90;
  in.nextButtonWidth = 30;
  in.searchFieldX = 810;
  in.elapsedWidth = 42;
  return in;
}

TEST(TopBarLayoutTest, TextAndSliderShareTheRoomBetweenVolumeAndSearch) {
  struct Case {
    char const* name;
    TopBarInputs in;
    TopBarPlaces out;
  };
  // X0 = 156 + 90 + 5 = 251; R = 810 - 61 = 749; A = 749 - 251 - 8 - 42 = 448.
  TopBarInputs longTitle = standardBar();
  longTitle.titleTextWidth = 320;
  TopBarInputs veryLong = standardBar();
  veryLong.artistTextWidth = 400;
  TopBarInputs noVolume = standardBar();
  noVolume.showVolume = false;  // X0 = 118 + 30 + 25 = 173; A = 526
  TopBarInputs narrow = standardBar();
  narrow.searchFieldX = 400;  // R = 339; A = 38
  TopBarInputs dark = standardBar();
  dark.darkTheme = true;
  TopBarInputs full = standardBar();
  full.fullscreened = true;
  Case const cases[] = {
      {"short title: text 200, slider 200", standardBar(),
       {46, 80, 118, 251, 251, 248, 512, 554, 200, 754, 156}},
      {"long title shrinks the slider", longTitle, {46, 80, 118, 251, 251, 320, 584, 626, 128, 754, 156}},
      {"the slider keeps 104", veryLong, {46, 80, 118, 251, 251, 344, 608, 650, 104, 754, 156}},
      {"without the volume control", noVolume, {46, 80, 118, 173, 173, 326, 512, 554, 200, 754, 156}},
      {"narrow: text shrinks below nothing", narrow,
       {46, 80, 118, 251, 251, -66, 198, 240, 104, 344, 156}},
      // The buttons move 15 to the right and push the volume control along:
      // X0 = 133 + 30 + 8 + 90 + 5 = 266; A = 433.
      {"dark theme", dark, {61, 95, 133, 266, 266, 233, 512, 554, 200, 754, 171}},
      {"full screen", full, {61, 95, 133, 266, 266, 233, 512, 554, 200, 754, 171}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    TopBarPlaces const out = layoutTopBar(c.in);
    EXPECT_EQ(out.previousX, c.out.previousX);
    EXPECT_EQ(out.playX, c.out.playX);
    EXPECT_EQ(out.nextX, c.out.nextX);
    EXPECT_EQ(out.titleX, c.out.titleX);
    EXPECT_EQ(out.artistX, c.out.artistX);
    EXPECT_EQ(out.textWidth, c.out.textWidth);
    EXPECT_EQ(out.elapsedX, c.out.elapsedX);
    EXPECT_EQ(out.sliderX, c.out.sliderX);
    EXPECT_EQ(out.sliderWidth, c.out.sliderWidth);
    EXPECT_EQ(out.remainingX, c.out.remainingX);
    EXPECT_EQ(out.volumeHolderX, c.out.volumeHolderX);
    if (c.in.showVolume) {
      EXPECT_GE(out.titleX, out.volumeHolderX + c.in.volumeHolderWidth)
          << "the title never starts under the volume control";
    }
  }
}

TEST(TopBarLayoutTest, TopHeightLeavesTheRestToTheSplitView) {
  struct Case {
    int height;
    TopHeightPlaces out;
  };
  // The table header is 20 high in and out of full screen.
  Case const cases[] = {{37, {0, 37, 37, 537, 20}}, {45, {0, 45, 45, 529, 20}}};
  for (Case const& c : cases) {
    TopHeightPlaces const out = layoutTopHeight(c.height, 600, 26);
    EXPECT_EQ(out.topY, c.out.topY);
    EXPECT_EQ(out.topHeight, c.out.topHeight);
    EXPECT_EQ(out.splitY, c.out.splitY);
    EXPECT_EQ(out.splitHeight, c.out.splitHeight);
    EXPECT_EQ(out.tableHeaderHeight, c.out.tableHeaderHeight);
  }
}

TEST(TopBarLayoutTest, TheShareButtonsRoomAndWhereItSits) {
  struct Case {
    char const* name;
    ShareInputs in;
    SharePlaces out;
  };
  // A 1000-point window, the bar at x 0, 37 high, a 24 x 24 button.
  Case const cases[] = {
      // Shown: 1000 - 63 = 937; centred 20 right of the end, 3 above the middle.
      {"shown", {1000, 0, 0, 37, 24, 24, true, false}, {937, 945, 3.5}},
      {"shown, dark theme: 2 above", {1000, 0, 0, 37, 24, 24, true, true}, {937, 945, 4.5}},
      {"shown, bar starting at 10", {1000, 10, 0, 45, 24, 24, true, false}, {927, 945, 7.5}},
      // Hidden: the bar reaches the right edge, 63 points wider.
      {"hidden", {1000, 0, 0, 37, 24, 24, false, false}, {1000, 1008, 3.5}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    SharePlaces const out = layoutShareButton(c.in);
    EXPECT_EQ(out.containerWidth, c.out.containerWidth);
    EXPECT_EQ(out.buttonX, c.out.buttonX);
    EXPECT_EQ(out.buttonY, c.out.buttonY);
  }
}

}  // namespace
}  // namespace Tulk
