// The core's paintables and text styles as Qt objects: gradients drawn into
// a rectangle, font kinds as QFonts. (Colours become QColors, named images
// and bitmaps QImages, through gui/common/paintable_image.h.)
//
// Painter draws only gradients (at 270 degrees: the first stop at the top).
//
// Thread safety: GUI thread (Painter); the functions on any thread.
#ifndef TULK_GUI_LOOK_PAINTERS_H_
#define TULK_GUI_LOOK_PAINTERS_H_

#include <QColor>
#include <QFont>
#include <QGradientStops>
#include <QImage>
#include <QRectF>

#include "core/contracts/i_painter.h"

class QPainter;

namespace Gui {

class IPaintable;

class Painter : public IPainter {
 public:
  Painter(QPainter& painter, QRectF const& rect) : _painter(painter), _rect(rect) {}
  void paintColor(Color const&) override {}
  void paintNamedImage(NamedImage const&) override {}
  void paintBitmapImage(BitmapImage const&) override {}
  void paintGradient(Gradient const& gradient) override;

 private:
  QPainter& _painter;
  QRectF _rect;
};

void paintInRect(IPaintable const& paintable, QPainter& painter, QRectF const& rect);
// Kinds 0 to 5 (sizes in points); an invalid kind gives the default font
// with ok set to false.
QFont toQFont(int kind, bool* ok = nullptr);

// Fills rect with the stops top to bottom. Stops sharing a position keep
// their order (a hard edge), which QGradient alone would merge.
void fillVerticalGradient(QPainter& painter, QRectF const& rect, QGradientStops const& stops);
// The same stops from the other end (for gradients whose first stop belongs
// at the bottom).
QGradientStops reversedStops(QGradientStops const& stops);

}  // namespace Gui

#endif  // TULK_GUI_LOOK_PAINTERS_H_
