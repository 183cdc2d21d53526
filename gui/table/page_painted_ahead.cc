/*
 * Keeps one picture of a band of rows and decides which parts of it may still be copied to the
 * screen. bandAhead picks the band, canvas lends the memory to paint it into, and keep then makes
 * the picture count. After that markStale takes rows out of use, serves tells whether the picture
 * is still good enough, and copyable gives the region to which a caller can clip draw. Until keep
 * is called, and again after forget or canvas, the picture offers nothing.
 */
#include "gui/table/page_painted_ahead.h"

#include <algorithm>

#include <QPainter>

namespace Tulk {

// With rows of 20, a screen of 200 at offset 105 ends at 305, so the band below is 300 to 500, cut
// at the content's end. The band above ends at 120, the bottom of the row cut at 105, and starts
// at 0. Both include the cut row, so it can be copied whole.
PagePaintedAhead::Band PagePaintedAhead::bandAhead(int offset, int height, int length,
                                                   int rowHeight, bool down) {
  Band band;
  if (height <= 0 || rowHeight <= 0 || length <= 0) return band;
  for (bool const below : {down, !down}) {
    if (below) {
      // From the top of the row the screen's bottom edge cuts.
      band.top = std::max(0, (offset + height) / rowHeight * rowHeight);
      band.bottom = std::min(length, band.top + height);
    } else {
      // Up to the bottom of the row the screen's top edge cuts.
      band.bottom = std::min(length, (offset + rowHeight - 1) / rowHeight * rowHeight);
      band.top = std::max(0, band.bottom - height);
    }
    // At the content's end the way back is the only way.
    if (!band.empty()) return band;
  }
  return Band();
}

void PagePaintedAhead::keep(Band band, int horizontalOffset) {
  _band = band;
  _horizontalOffset = horizontalOffset;
  _holds = !band.empty() && !_picture.isNull();
  _stale.clear();
}

void PagePaintedAhead::forget() {
  _holds = false;
  _stale.clear();
}

// The old contents stop counting at once, since the caller is about to paint over them. Neither a
// reused nor a new image is cleared here, so the caller has to paint all of it.
QImage& PagePaintedAhead::canvas(QSize size, qreal pixelRatio, QImage::Format format) {
  _holds = false;
  _stale.clear();
  if (_picture.size() != size || _picture.format() != format) _picture = QImage(size, format);
  _picture.setDevicePixelRatio(pixelRatio);
  return _picture;
}

// Ranges that merely touch are joined too: with 0-20 and 40-60 stale, marking 20-40 leaves 0-60.
// One pass is enough because the stored ranges neither overlap nor touch, so growing over one
// cannot reach another.
void PagePaintedAhead::markStale(int top, int bottom) {
  if (!_holds) return;
  top = std::max(top, _band.top);
  bottom = std::min(bottom, _band.bottom);
  if (bottom <= top) return;
  // Kept merged: the list never holds more ranges than the band has rows.
  std::vector<std::pair<int, int>> merged;
  merged.reserve(_stale.size() + 1);
  for (std::pair<int, int> const& range : _stale) {
    if (range.second < top || range.first > bottom) {
      merged.push_back(range);
    } else {
      top = std::min(top, range.first);
      bottom = std::max(bottom, range.second);
    }
  }
  merged.emplace_back(top, bottom);
  _stale.swap(merged);
}

bool PagePaintedAhead::serves(Band wanted, int offset, int height, int horizontalOffset) const {
  if (!_holds || !_stale.empty() || horizontalOffset != _horizontalOffset || wanted.empty())
    return false;
  if (wanted.top >= offset) {
    // Below the screen.
    int const edge = offset + height;
    // For a screen ending at 300 and a wanted band of 300 to 500, half a screen of 200 is 100, so
    // a band reaching 400 serves and one ending at 390 does not.
    return _band.top <= wanted.top &&
           _band.bottom - edge >= std::min(height / 2, wanted.bottom - edge);
  }
  return _band.bottom >= wanted.bottom &&
         offset - _band.top >= std::min(height / 2, offset - wanted.top);
}

bool PagePaintedAhead::isStale(int top, int bottom) const {
  for (std::pair<int, int> const& range : _stale)
    if (range.first < bottom && top < range.second) return true;
  return false;
}

QRegion PagePaintedAhead::copyable(QRegion const& region, QRect const& viewport,
                                   int verticalOffset, int horizontalOffset, int rowHeight,
                                   int rowCount) const {
  QRegion rows;
  if (!_holds || horizontalOffset != _horizontalOffset || rowHeight <= 0 || viewport.isEmpty())
    return rows;
  // Only the rows the band and the viewport share.
  int const top = std::max(_band.top, verticalOffset + viewport.top());
  // QRect::bottom() is the last pixel inside the rectangle, so 1 is added for an exclusive end.
  int const bottom = std::min({_band.bottom, verticalOffset + viewport.bottom() + 1,
                               rowCount * rowHeight});
  if (bottom <= top) return rows;
  for (int row = top / rowHeight; row * rowHeight < bottom; ++row) {
    int const rowTop = row * rowHeight, rowBottom = rowTop + rowHeight;
    // As much of the row as the viewport shows; the band must hold it all.
    int const shownTop = std::max(rowTop, verticalOffset + viewport.top());
    int const shownBottom = std::min(rowBottom, verticalOffset + viewport.bottom() + 1);
    if (shownTop < _band.top || shownBottom > _band.bottom) continue;
    // Staleness is tested on the whole row, even when the viewport shows just part of it.
    if (isStale(rowTop, rowBottom)) continue;
    QRect const shown(viewport.left(), shownTop - verticalOffset, viewport.width(),
                      shownBottom - shownTop);
    if ((QRegion(shown) - region).isEmpty()) rows += shown;
  }
  return rows;
}

void PagePaintedAhead::draw(QPainter& painter, int verticalOffset) const {
  if (!_holds) return;
  // The sideways offset is not checked here; copyable does that.
  painter.drawImage(QPoint(0, _band.top - verticalOffset), _picture);
}

}  // namespace Tulk
