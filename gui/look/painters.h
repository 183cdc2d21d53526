// The core's paintables and text styles as Qt objects: gradients drawn into
// a rectangle, named images and bitmaps as QImages, core colours as QColors,
// font kinds as QFonts.
//
// Painter draws only gradients (at 270 degrees: the first stop at the top);
// ImagePainter makes images only of named images (tinted when their tint is
// a valid colour) and of bitmaps Qt can decode.
//
// Thread safety: GUI thread (Painter); ImagePainter on any thread.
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

class ImagePainter : public IPainter {
 public:
  void paintColor(Color const&) override {}
  void paintNamedImage(NamedImage const& image) override;
  void paintBitmapImage(BitmapImage const& image) override;
  void paintGradient(Gradient const&) override {}
  QImage const& image() const { return _image; }

 private:
  QImage _image;
};

void paintInRect(IPaintable const& paintable, QPainter& painter, QRectF const& rect);
// A null image for colours, gradients, empty or undecodable bitmaps and
// names without a resource.
QImage toQImage(IPaintable const& paintable);
QColor toQColor(Color const& color);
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
