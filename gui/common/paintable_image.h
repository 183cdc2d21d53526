// The one way a core paintable becomes a Qt image, for every view that
// shows one (album art, rating and theme images):
// - a bitmap's bytes are decoded (a null image when they do not decode or
//   there are none);
// - a named image is the resource ":/images/<name>" (".svg" or ".png"),
//   tinted with its tint when that is a valid colour (the colour laid over
//   the image's opaque pixels); a null image when there is no such resource;
// - colours and gradients give a null image.
// With a dimension above 0 an image larger than dimension pixels either
// way comes back scaled down to fit dimension x dimension, keeping its
// proportions; large covers are decoded straight at that size, which is far
// faster than decoding them whole.
//
// Thread safety: any thread (covers are decoded on worker threads).
#ifndef TULK_GUI_COMMON_PAINTABLE_IMAGE_H_
#define TULK_GUI_COMMON_PAINTABLE_IMAGE_H_

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <boost/shared_ptr.hpp>

namespace Gui {
class Color;
class IPaintable;
}

namespace Tulk {

QImage imageFromPaintable(Gui::IPaintable const& paintable, int dimension = 0);
// A null image for an empty pointer.
QImage imageFromPaintable(boost::shared_ptr<Gui::IPaintable> const& paintable, int dimension = 0);

// The two steps of a named image, for the theme's own images: the resource
// ":/images/<name>" (".svg" first, then ".png") at size (its own size when
// size is empty), and the tint laid over an image's opaque pixels (an
// invalid colour leaves the image as it is).
QImage resourceImage(QString const& name, QSize const& size = QSize());
QImage tintedImage(QImage const& image, QColor const& tint);

// A core colour as Qt's, each part held to 0..1 (the core's parts are
// fractions, normally in that range).
QColor toQColor(Gui::Color const& color);

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_PAINTABLE_IMAGE_H_
