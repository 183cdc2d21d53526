// Named images drawn sharp on screens of any pixel ratio: the image is
// rendered from its source at the size it takes on the screen in device
// pixels, not scaled up from its size in points.
//
// Thread safety: any thread (QImage only).
#ifndef TULK_GUI_LOOK_DEVICE_PIXEL_IMAGE_H_
#define TULK_GUI_LOOK_DEVICE_PIXEL_IMAGE_H_

#include <QImage>
#include <QSizeF>
#include <QString>

namespace Tulk {

// The named image resource (see imageNamed) at size points, that is
// size × ratio device pixels rounded, marked with ratio as its device pixel
// ratio; an empty size takes the resource's own size in points. A null
// image when there is no such resource.
QImage imageNamedForRatio(QString const& name, qreal ratio, QSizeF const& size = QSizeF());

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_DEVICE_PIXEL_IMAGE_H_
