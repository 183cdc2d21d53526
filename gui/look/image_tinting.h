// Tints an image with a colour the way the interface's icons take the
// theme's colours: the colour is laid over the image with source-atop
// compositing, so only the image's opaque pixels take it (a colour of alpha
// a blends at strength a) and transparent pixels stay transparent.
//
// Thread safety: any thread (QImage only).
#ifndef TULK_GUI_LOOK_IMAGE_TINTING_H_
#define TULK_GUI_LOOK_IMAGE_TINTING_H_

#include <QColor>
#include <QImage>
#include <QString>
#include <QSize>

namespace Tulk {

// A tinted copy; an invalid colour gives the image unchanged.
QImage imageTintedWithColor(QImage const& image, QColor const& color);
// The named image resource (":/images/<name>.svg" or ".png"), tinted, at
// size (the resource's own size when empty); a null image when there is no
// such resource.
QImage imageNamedTintWithColor(QString const& name, QColor const& color, QSize const& size = QSize());
// The named image resource without tint.
QImage imageNamed(QString const& name, QSize const& size = QSize());

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_IMAGE_TINTING_H_
