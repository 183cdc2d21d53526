// The window geometry as tables of cases: the album split view, the
// sidebar pane.
#include <gtest/gtest.h>

#include "gui/albums/album_split_geometry.h"
#include "gui/sidebar/sidebar_pane_layout.h"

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

TEST(SidebarPaneLayoutTest, AlbumArtIsASquareUnderItsTitleStrip) {
  SidebarPaneLayout const layout = layoutSidebarPane(QSizeF(180, 600), 18);
  EXPECT_EQ(layout.artHolder, QRectF(0, 400, 180, 200));  // 180 + 18 + 2
  EXPECT_EQ(layout.sidebar, QRectF(0, 0, 180, 400));
  EXPECT_EQ(layout.titleStrip, QRectF(0, 0, 180, 18));
  EXPECT_EQ(layout.artImage, QRectF(0, 20, 180, 180));
}

}  // namespace
}  // namespace Tulk
