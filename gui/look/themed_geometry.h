// The arithmetic of the themed controls, as pure functions: rectangles in,
// rectangles out, in device-independent pixels with y growing downwards
// (the widgets map their own frames in and draw what comes out).
//
// Thread safety: pure functions, any thread.
#ifndef TULK_GUI_LOOK_THEMED_GEOMETRY_H_
#define TULK_GUI_LOOK_THEMED_GEOMETRY_H_

#include <array>

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace Tulk {
namespace ThemedGeometry {

// Round playback button: where its image goes within the image frame.
// imageWidth is the image's own width in points; withOvalGradient is whether
// the theme draws the round bezel (the image is then scaled down).
QRectF roundButtonImage(QRectF const& imageFrame, double imageWidth, bool withOvalGradient,
                        int xOffset, bool highResolution);

// Rectangular button bezel: three slices of the bezel image (caps 28 image
// units wide) stretched over the frame: left cap, middle, right cap.
struct Slice {
  QRectF source;
  QRectF destination;
};
std::array<Slice, 3> rectButtonBezel(QRectF const& frame, QSizeF const& imageSize, bool systemSupplied);
// Rectangular button image: drawn at its own size below 20 points high (or
// when system supplied), otherwise at half size, centred; one point lower
// without a theme prefix.
QRectF rectButtonImage(QRectF const& imageFrame, QSizeF const& imageSize, bool systemSupplied,
                       bool withPrefix);
// The corrected button cells draw their image and title into the frame made
// 2 points taller at the bottom: the standard interior sits that much too
// high on the themed bezel.
QRectF correctedInterior(QRectF const& frame);
// The repeat button's "1" in its mixed state: the top left corner of the
// figure (7 left of the right edge, 3 above the middle).
QPointF mixedStateMark(QRectF const& frame);
// A cell that shows a named image at half size, centred (plus 4, 1).
QRectF textImageRect(QRectF const& frame, QSizeF const& imageSize);
// The colour of hovered link text: the same colour at 0.6 of its alpha.
QColor highlightColorFrom(QColor const& color);

// Slider knob of the given size centred in the knob rectangle.
QRectF sliderKnob(QRectF const& knobRect, double size);
// The volume slider's knob: the big knob (22 points with the oval button
// gradient, 29 without) centred in the knob rectangle, one point higher
// without the gradient.
QRectF volumeKnob(QRectF const& knobRect, bool withOvalGradient);
// The bar of a slider: a bar rectangle under 20 high counts as 20 high on
// the same middle line; the bar is barWidth thick around that middle, split
// at the knob's centre into the part before and after.
struct SliderBar {
  double mid;
  double barY;
  double radius;
  QRectF whole;
  QRectF before;
  QRectF after;
};
SliderBar sliderBar(QRectF const& barRect, double barWidth, QRectF const& knobRect);
// The value after one scroll-wheel event. notches: the wheel's turn, one
// per notch, positive away from the user (Qt's angleDelta().y() / 120).
// Each notch away from the user raises the value by a hundredth of the
// range, each towards the user lowers it, as every slider of the desktop
// does; a circular slider wraps around.
double scrollWheelValue(double value, double minimum, double maximum, double notches,
                        bool circular);

// Window background bands for a redraw of dirty within a view of that
// height: the top band (the top container's height + 24) and the bottom band
// (the image's height + 2), each clipped to dirty's horizontal extent; empty
// when the band does not meet dirty. y grows downwards.
QRectF topGradientBand(QRectF const& dirty, double viewHeight, double topContainerHeight);
QRectF bottomGradientBand(QRectF const& dirty, double viewHeight, double imageHeight);

// Table header cell title: one point further left for the "#" column.
QRectF headerTitleRect(QRectF const& frame, QString const& title);
// Table header sort arrow: the 7-wide box of its triangle, 12 in from the
// section's right edge; a sorted section's title ends 2 before it.
QRectF headerSortArrowBox(QRectF const& frame);
QRectF headerTitleRectBesideArrow(QRectF const& frame, QString const& title);
// The narrowest header section that shows a title of that drawn width whole
// beside the sort arrow.
int headerWidthShowingTitle(QString const& title, double titleWidth);
// Table header separator (1 wide at the right edge) and bottom line.
QRectF headerSeparator(QRectF const& frame);
QRectF headerBottomLine(QRectF const& frame);

// Album art cell: the border bars and the image inside them.
struct AlbumArtBorder {
  QRectF top;
  QRectF bottom;
  QRectF left;
  QRectF right;
  QRectF image;
};
AlbumArtBorder albumArtBorder(QRectF const& frame);

// Search field outline (half a pixel in, corner radius half the height).
QRectF searchFieldOutline(QRectF const& frame);

}  // namespace ThemedGeometry
}  // namespace Tulk

#endif  // TULK_GUI_LOOK_THEMED_GEOMETRY_H_
