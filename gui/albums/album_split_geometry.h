// Where the album browser and the song list go inside the album split view
// for a divider position, and how each side follows a later resize.
// Positions are device-independent pixels from the left edge.
//
// Thread safety: pure functions.
#ifndef TULK_GUI_ALBUMS_ALBUM_SPLIT_GEOMETRY_H_
#define TULK_GUI_ALBUMS_ALBUM_SPLIT_GEOMETRY_H_

#include <QRectF>
#include <QSizeF>

namespace Tulk {

// How a side follows when the split view is resized.
enum class SplitSizing {
  FixedWidth,      // keeps its width, takes the new height
  Sizable,         // takes the change of width and height
  FlexibleLeft,    // keeps its width, moves with the right edge
};

struct AlbumSplitLayout {
  QRectF left;   // the album browser's container
  QRectF right;  // the song list's container
  SplitSizing leftSizing = SplitSizing::Sizable;
  SplitSizing rightSizing = SplitSizing::Sizable;
};

// The layout for divider position p in a view of that size: the browser
// p - 1 wide, the song list from p + 1 to the right edge. A position at the
// full width lets the browser follow the window and keeps the song list
// at the right edge; any other keeps the browser's width. Position 0 is the
// song list alone, whatever the width.
AlbumSplitLayout albumSplitLayout(double position, QSizeF const& size);

// The layout after the view went from oldSize to newSize, each side
// following its sizing.
AlbumSplitLayout resizedAlbumSplitLayout(AlbumSplitLayout const& layout,
                                         QSizeF const& oldSize, QSizeF const& newSize);

}  // namespace Tulk

#endif  // TULK_GUI_ALBUMS_ALBUM_SPLIT_GEOMETRY_H_
