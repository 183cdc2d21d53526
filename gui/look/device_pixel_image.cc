/*
 * Renders 20 × 10 points at ratio 1.5 as 30 × 15 pixels, then sets the ratio so that drawing keeps
 * the point size.
 */
#include "gui/look/device_pixel_image.h"

#include "gui/look/image_tinting.h"

namespace Tulk {

QImage imageNamedForRatio(QString const& name, qreal ratio, QSizeF const& size) {
  QSizeF const points = size.isEmpty() ? QSizeF(imageNamed(name).size()) : size;
  QImage image = imageNamed(name, (points * ratio).toSize());
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace Tulk
