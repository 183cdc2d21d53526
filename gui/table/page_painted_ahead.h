// A picture of the rows just beyond a table's screen, painted while the
// program is idle, so that a scroll onto them copies pixels instead of
// painting a screen of cells while the user waits.
//
// The picture shows a band of the table's content: content pixels top to
// bottom, counted from the top of the first row, at one sideways offset.
// Rows whose look changed since it was painted are stale: a paint draws
// them afresh. Anything that changes how every row looks (the columns,
// the rows themselves, the palette, the focus) forgets the picture.
//
// Rows are of one height (rowHeight), the first at content pixel 0.
//
// GUI thread only.
#ifndef TULK_GUI_TABLE_PAGE_PAINTED_AHEAD_H_
#define TULK_GUI_TABLE_PAGE_PAINTED_AHEAD_H_

#include <utility>
#include <vector>

#include <QImage>
#include <QRect>
#include <QRegion>

class QPainter;

namespace Tulk {

class PagePaintedAhead {
 public:
  // Content pixels top (inclusive) to bottom (exclusive).
  struct Band {
    int top = 0;
    int bottom = 0;
    bool empty() const { return bottom <= top; }
    bool operator==(Band const& other) const {
      return top == other.top && bottom == other.bottom;
    }
  };

  // The band worth painting ahead of a screen height pixels tall showing
  // content from offset on, in content length pixels long: a screen's
  // height of rows below it (down) or above it, starting at the row the
  // screen's edge cuts, within the content; the other way where that way
  // has no rows. Empty when the screen shows all the rows.
  static Band bandAhead(int offset, int height, int length, int rowHeight, bool down);

  // The picture's memory, to paint the next band into: of size (device
  // pixels), pixelRatio and format, reused when it is already so. Until
  // keep() the picture holds nothing.
  QImage& canvas(QSize size, qreal pixelRatio, QImage::Format format);
  // What was painted on the canvas is the band at horizontalOffset, its
  // rows all fresh: the canvas is as wide as the screen, as tall as the
  // band.
  void keep(Band band, int horizontalOffset);
  // Forgets the picture's contents (its memory is kept for the next).
  void forget();
  // The band the picture shows, or an empty band.
  Band band() const { return _holds ? _band : Band(); }
  bool holds() const { return _holds; }
  // The device pixel ratio the picture was painted at.
  qreal pixelRatio() const { return _picture.devicePixelRatio(); }
  // Rows top..bottom (content pixels) look different now.
  void markStale(int top, int bottom);
  // The picture serves as the band wanted ahead of a screen height pixels
  // tall showing content from offset on: it shows, at horizontalOffset and
  // as they look now, the rows from the screen's edge on towards the
  // wanted band, at least half a screen of them (or as many as the wanted
  // band has). A few small steps then go by without painting again.
  bool serves(Band wanted, int offset, int height, int horizontalOffset) const;

  // Of region (viewport coordinates; the viewport is viewport, showing
  // content from verticalOffset and horizontalOffset on), the rows that
  // the picture can fill: whole rows, each as much of it as the viewport
  // shows lying inside region, inside the band and not stale. Empty unless
  // the picture was painted at horizontalOffset.
  QRegion copyable(QRegion const& region, QRect const& viewport, int verticalOffset,
                   int horizontalOffset, int rowHeight, int rowCount) const;
  // Draws the picture where the band lies in the viewport, showing content
  // from verticalOffset on (the painter's clip decides what of it shows).
  void draw(QPainter& painter, int verticalOffset) const;

 private:
  bool isStale(int top, int bottom) const;

  QImage _picture;
  Band _band;
  int _horizontalOffset = 0;
  bool _holds = false;
  // Content pixel ranges [first, second) drawn as they looked before.
  std::vector<std::pair<int, int>> _stale;
};

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_PAGE_PAINTED_AHEAD_H_
