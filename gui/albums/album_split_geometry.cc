/*
 * Computes the rectangles of the two sides for a divider position, and carries an existing layout
 * over to a new view size. The first step stores a sizing with each rectangle; the second works
 * from those sizings alone and never needs the divider position again.
 */
#include "gui/albums/album_split_geometry.h"

namespace Tulk {

namespace {

QRectF follow(QRectF rect, SplitSizing sizing, double dw, double dh) {
  rect.setHeight(rect.height() + dh);
  switch (sizing) {
    case SplitSizing::FixedWidth:
      break;
    case SplitSizing::Sizable:
      rect.setWidth(rect.width() + dw);
      break;
    case SplitSizing::FlexibleLeft:
      rect.moveLeft(rect.left() + dw);
      break;
  }
  return rect;
}

}  // namespace

AlbumSplitLayout albumSplitLayout(double position, QSizeF const& size) {
  AlbumSplitLayout layout;
  double const width = size.width();
  double const height = size.height();
  layout.left = QRectF(0, 0, position - 1, height);
  layout.right = QRectF(position + 1, 0, width - position, height);
  // Position 0 is the song list alone, also while the view has no width
  // yet (before the window is first laid out).
  if (position <= 0 || width != position) {
    layout.leftSizing = SplitSizing::FixedWidth;
    layout.rightSizing = SplitSizing::Sizable;
  } else {
    // With position and width both 800, the left side is 799 wide and the right starts at 801.
    // Grown by 100, they become 899 and 901, so the right side stays just outside the view.
    layout.leftSizing = SplitSizing::Sizable;
    layout.rightSizing = SplitSizing::FlexibleLeft;
  }
  return layout;
}

AlbumSplitLayout resizedAlbumSplitLayout(AlbumSplitLayout const& layout,
                                         QSizeF const& oldSize, QSizeF const& newSize) {
  double const dw = newSize.width() - oldSize.width();
  double const dh = newSize.height() - oldSize.height();
  AlbumSplitLayout resized = layout;
  resized.left = follow(layout.left, layout.leftSizing, dw, dh);
  resized.right = follow(layout.right, layout.rightSizing, dw, dh);
  return resized;
}

}  // namespace Tulk
