// The window geometry as tables of cases: the album split view, the top
// bar, the sidebar pane.
#include <gtest/gtest.h>

#include "gui/albums/album_split_geometry.h"
#include "gui/sidebar/sidebar_pane_layout.h"
#include "gui/shell/top_bar_layout.h"

namespace Tulk {
namespace {

TEST(AlbumSplitGeometryTest, PositionsGiveTheSidesAndHowTheyFollow) {
  struct Case {
    double position;
    double width;
    QRectF left;
    QRectF right;
    SplitSizing leftSizing;
    SplitSizing rightSizing;
  };
  Case const cases[] = {
      // Songs only: the browser is narrower than nothing.
      {0, 900, QRectF(0, 0, -1, 600), QRectF(1, 0, 900, 600), SplitSizing::FixedWidth,
       SplitSizing::Sizable},
      // Songs only before the window is laid out: the songs grow with it.
      {0, 0, QRectF(0, 0, -1, 600), QRectF(1, 0, 0, 600), SplitSizing::FixedWidth,
       SplitSizing::Sizable},
      // One column of albums (cell size 100 + 30) beside the songs.
      {130, 900, QRectF(0, 0, 129, 600), QRectF(131, 0, 770, 600), SplitSizing::FixedWidth,
       SplitSizing::Sizable},
      // The browser fills the area; the songs wait at the right edge.
      {900, 900, QRectF(0, 0, 899, 600), QRectF(901, 0, 0, 600), SplitSizing::Sizable,
       SplitSizing::FlexibleLeft},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.position);
    AlbumSplitLayout const layout = albumSplitLayout(c.position, QSizeF(c.width, 600));
    EXPECT_EQ(layout.left, c.left);
    EXPECT_EQ(layout.right, c.right);
    EXPECT_EQ(layout.leftSizing, c.leftSizing);
    EXPECT_EQ(layout.rightSizing, c.rightSizing);
  }
}

TEST(AlbumSplitGeometryTest, ResizingKeepsTheBrowserColumnOrFollowsTheWindow) {
  AlbumSplitLayout const column =
      resizedAlbumSplitLayout(albumSplitLayout(130, QSizeF(900, 600)), QSizeF(900, 600),
                              QSizeF(1000, 500));
  EXPECT_EQ(column.left, QRectF(0, 0, 129, 500));
  EXPECT_EQ(column.right, QRectF(131, 0, 870, 500));
  AlbumSplitLayout const full =
      resizedAlbumSplitLayout(albumSplitLayout(900, QSizeF(900, 600)), QSizeF(900, 600),
                              QSizeF(1000, 600));
  EXPECT_EQ(full.left, QRectF(0, 0, 999, 600));
  EXPECT_EQ(full.right, QRectF(1001, 0, 0, 600));
  // A window laid out before it is shown has no width yet: the song list
  // alone must still be the side that grows with it.
  AlbumSplitLayout const songsOnly =
      resizedAlbumSplitLayout(albumSplitLayout(0, QSizeF(0, 0)), QSizeF(0, 0),
                              QSizeF(800, 500));
  EXPECT_EQ(songsOnly.left.width(), -1);
  EXPECT_EQ(songsOnly.right, QRectF(1, 0, 800, 500));
}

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

TEST(SidebarPaneLayoutTest, AlbumArtIsASquareUnderItsTitleStrip) {
  SidebarPaneLayout const layout = layoutSidebarPane(QSizeF(180, 600), 18);
  EXPECT_EQ(layout.artHolder, QRectF(0, 400, 180, 200));  // 180 + 18 + 2
  EXPECT_EQ(layout.sidebar, QRectF(0, 0, 180, 400));
  EXPECT_EQ(layout.titleStrip, QRectF(0, 0, 180, 18));
  EXPECT_EQ(layout.artImage, QRectF(0, 20, 180, 180));
}

}  // namespace
}  // namespace Tulk
