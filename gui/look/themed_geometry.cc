/*
 * Works out where the parts of a themed control are drawn: frames and image sizes go in,
 * rectangles come out, along with a few points, colours and one scroll value. Nothing is stored
 * between calls, so they need no order. Some functions build on others: the volume knob shifts the
 * plain one, and both the title beside the sort arrow and the minimum header width start from
 * headerTitleRect. The two header functions share the arrow constants below, so changing one of
 * those moves painting and sizing together.
 */
#include "gui/look/themed_geometry.h"

#include <algorithm>
#include <cmath>

namespace Tulk {
namespace ThemedGeometry {

namespace {

// Rounds towards zero, not down: 7.75 gives 7 and -2.5 gives -2, so a frame at negative
// coordinates rounds the other way from one at positive ones.
double truncated(double value) { return std::trunc(value); }

}  // namespace

QRectF roundButtonImage(QRectF const& frame, double imageWidth, bool withOvalGradient, int xOffset,
                        bool highResolution) {
  double scale = 1.0;
  if (withOvalGradient) {
    if (imageWidth >= 25) {
      scale = 0.5;
    } else if (imageWidth == 12) {
      scale = 0.7;
    } else {
      scale = 0.75;
    }
  }
  // k is the share of the frame left free by the scaling; half of it goes on each side to centre
  // the image. A 31 by 31 frame at the origin with a 31-wide image and the oval gradient has scale
  // 0.5: x is 7.75 cut to 7, then 6 after the nudge below, y is 7.5, and both sides are 15.
  double const k = 1.0 - scale;
  double x = truncated(frame.width() * k / 2 + frame.x()) + xOffset;
  double y = truncated(k * frame.height() / 2 + frame.y());
  double w = truncated(frame.width() * scale);
  double const h = truncated(scale * frame.height());
  if (withOvalGradient) {
    // The bezel's optical centre sits half a point below its middle.
    y += 0.5;
    // These nudges match exact image widths, so an image of another width gets only the centring.
    // They come after truncation and therefore shift by exactly the amount given.
    if (imageWidth == 31) {
      x -= 1;
    } else if (imageWidth == 12) {
      w += 2;
      if (highResolution) y += 1;
    } else if (imageWidth == 19) {
      x += 1;
      if (highResolution) x += 2;
    }
  } else if (imageWidth == 17) {
    x += 2;
  } else if (imageWidth == 29) {
    x += 1;
  }
  return QRectF(x, y, w, h);
}

// The caps go from 28 image units to 14 in the frame, so they keep their shape while the middle
// alone stretches: a 100-wide frame is split 14, 72, 14. A frame under 28 wide or an image under
// 56 wide would give the middle a negative width. A system-supplied image loses its first row, and
// the destination is one shorter to match.
std::array<Slice, 3> rectButtonBezel(QRectF const& frame, QSizeF const& image, bool systemSupplied) {
  double const v = systemSupplied ? 1 : 0;
  double const d = v;
  double const x = frame.x();
  double const y = frame.y();
  double const w = frame.width();
  double const h = frame.height();
  double const iw = image.width();
  double const ih = image.height();
  return {{{QRectF(0, v, 28, ih - d), QRectF(x, y, 14, h - d)},
           {QRectF(28, v, iw - 56, ih - d), QRectF(x + 14, y, w - 28, h - d)},
           {QRectF(iw - 28, v, 28, ih - d), QRectF(x + w - 14, y, 14, h - d)}}};
}

QRectF rectButtonImage(QRectF const& frame, QSizeF const& image, bool systemSupplied, bool withPrefix) {
  QSizeF size = image;
  // Halving has to come before centring, which uses the final size. In a 30-high frame at 0, a
  // 24-high image that is not system supplied becomes 12 high and lands at y 8, or 9 without a
  // prefix.
  if (!systemSupplied && image.height() >= 20) size = image / 2;
  double y = frame.y() - 1 + (frame.height() - size.height()) / 2;
  double const x = frame.x() + (frame.width() - size.width()) / 2;
  if (!withPrefix) y += 1;
  return QRectF(QPointF(x, y), size);
}

QRectF correctedInterior(QRectF const& frame) {
  return QRectF(frame.x(), frame.y(), frame.width(), frame.height() + 2);
}

QPointF mixedStateMark(QRectF const& frame) { return QPointF(frame.right() - 7, frame.center().y() - 3); }

QRectF textImageRect(QRectF const& frame, QSizeF const& image) {
  // The width is the divisor of the aspect ratio below, so an image without width yields an empty
  // rectangle here.
  if (image.width() <= 0) return QRectF();
  double const dw = image.width() / 2;
  double const dh = static_cast<float>(image.height() / image.width()) * dw;
  double const x = truncated(frame.width() / 2 - dw / 2) + frame.x() + 4;
  double const y = truncated(frame.height() / 2 - dh / 2) + frame.y() + 1;
  return QRectF(x, y, dw, dh);
}

QColor highlightColorFrom(QColor const& color) {
  QColor rgb = color.toRgb();
  rgb.setAlphaF(static_cast<float>(rgb.alphaF() * 0.6f));
  return rgb;
}

QRectF sliderKnob(QRectF const& knob, double size) {
  return QRectF((knob.width() - size) / 2 + knob.x(), (knob.height() - size) / 2 + knob.y(), size, size);
}

QRectF volumeKnob(QRectF const& knobRect, bool withOvalGradient) {
  QRectF knob = sliderKnob(knobRect, withOvalGradient ? 22 : 29);
  if (!withOvalGradient) knob.translate(0, -1);
  return knob;
}

// Returns the geometry for both the outline and the two fills. The parts before and after meet at
// the knob's centre and add up to the whole width, whatever the knob's position.
SliderBar sliderBar(QRectF const& bar, double barWidth, QRectF const& knob) {
  double top = bar.y();
  double half = bar.height() / 2;
  if (bar.height() < 20) {
    // Raising the top by half the missing height keeps the middle in place: a 12-high bar at y 0
    // gets top -4 and half 10, so mid is 6, as before.
    top = bar.y() - (20 - bar.height()) / 2;
    half = 10;
  }
  SliderBar out;
  out.mid = top + half;
  // Integer division keeps barY on the same pixel fraction as mid: a thickness of 3 moves it up by
  // 1, not 1.5.
  out.barY = out.mid - static_cast<int>(barWidth) / 2;
  out.radius = barWidth / 2;
  out.whole = QRectF(bar.x(), out.barY, bar.width(), barWidth);
  double const fill = knob.x() + knob.width() / 2 - bar.x();
  out.before = QRectF(bar.x(), out.barY, fill, barWidth);
  out.after = QRectF(bar.x() + fill, out.barY, bar.width() - fill, barWidth);
  return out;
}

// Without wrapping, the result may lie outside the range, so the caller has to bound it;
// ThemedSlider does so through setValue.
double scrollWheelValue(double value, double minimum, double maximum, double notches, bool circular) {
  float const step = static_cast<float>(static_cast<float>(maximum - minimum) * notches / 100.0);
  double result = value + step;
  if (circular) {
    // A wrap starts a whole step in from the other end and drops the overshoot: over 0 to 100, two
    // notches up from 99 give 2.
    if (result < minimum) result = maximum - std::fabs(step);
    if (result > maximum) result = minimum + std::fabs(step);
  }
  return result;
}

QRectF topGradientBand(QRectF const& dirty, double, double topContainerHeight) {
  // Measured from the view's top edge in a y-down view.
  QRectF const band(dirty.x(), 0, dirty.width(), topContainerHeight + 24);
  return band.intersects(dirty) ? band : QRectF();
}

QRectF bottomGradientBand(QRectF const& dirty, double viewHeight, double imageHeight) {
  double const height = imageHeight + 2;
  QRectF const band(dirty.x(), viewHeight - height, dirty.width(), height);
  // The band is returned at its full height even if dirty covers only part of it, so the gradient
  // keeps its place in partial redraws. Sharing just an edge does not count as meeting.
  return band.intersects(dirty) ? band : QRectF();
}

QRectF headerTitleRect(QRectF const& frame, QString const& title) {
  double const x = frame.x() + (title == QLatin1String("#") ? 4 : 5);
  return QRectF(x, frame.y() + 3, frame.width() - 5, frame.height());
}

namespace {
double const kSortArrowInset = 12;
double const kSortArrowSize = 7;
double const kTitleGapBeforeArrow = 2;
}  // namespace

QRectF headerSortArrowBox(QRectF const& frame) {
  return QRectF(frame.x() + frame.width() - kSortArrowInset, frame.center().y() - kSortArrowSize / 2,
                kSortArrowSize, kSortArrowSize);
}

QRectF headerTitleRectBesideArrow(QRectF const& frame, QString const& title) {
  QRectF rect = headerTitleRect(frame, title);
  double const end = headerSortArrowBox(frame).left() - kTitleGapBeforeArrow;
  // Keeps the width from going negative in a narrow section. At 100 wide the title runs from 5 to
  // 86; at 15 wide the end would be 1, left of the title's start at 5, so the width becomes 0.
  rect.setRight(std::max(rect.left(), end));
  return rect;
}

int headerWidthShowingTitle(QString const& title, double titleWidth) {
  // An empty frame at the origin makes left() the bare inset, 4 for "#" and 5 otherwise, so this
  // width follows the title's real layout.
  double const inset = headerTitleRect(QRectF(0, 0, 0, 0), title).left();
  // Rounds up, since a fraction lost here would elide the title: 5 + 40.2 + 2 + 12 is 59.2 and
  // gives 60.
  return static_cast<int>(std::ceil(inset + titleWidth + kTitleGapBeforeArrow + kSortArrowInset));
}

QRectF headerSeparator(QRectF const& frame) {
  return QRectF(frame.x() + frame.width() - 1, 4, 1, frame.height() - 1);
}

QRectF headerBottomLine(QRectF const& frame) {
  return QRectF(frame.x(), frame.y() + frame.height() - 1, frame.width(), 1);
}

// The bars are 3 thick, 1 in from the frame, and overlap at the corners. The image starts 5 in,
// which leaves a gap of 1: in a 100 by 100 frame the top bar covers 1 to 4 and the image 5 to 95.
AlbumArtBorder albumArtBorder(QRectF const& f) {
  double const x = f.x();
  double const y = f.y();
  double const w = f.width();
  double const h = f.height();
  return {QRectF(x + 1, y + 1, w - 2, 3), QRectF(x + 1, y + h - 4, w - 2, 3), QRectF(x + 1, y + 1, 3, h - 2),
          QRectF(x + w - 4, y + 1, 3, h - 2), QRectF(x + 5, y + 5, w - 10, h - 10)};
}

QRectF searchFieldOutline(QRectF const& f) {
  // Half a pixel in, a one-wide pen covers whole pixels instead of straddling two.
  return QRectF(f.x() + 0.5, f.y() + 0.5, f.width() - 1, f.height() - 1);
}

}  // namespace ThemedGeometry
}  // namespace Tulk
