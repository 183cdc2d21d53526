/*
 * Hands loading and tinting to the helpers of paintable_image.h; the combined call loads the image
 * at the requested size first, then tints that.
 */
#include "gui/look/image_tinting.h"

#include "gui/common/paintable_image.h"

namespace Tulk {

QImage imageTintedWithColor(QImage const& image, QColor const& color) {
  return tintedImage(image, color);
}

QImage imageNamed(QString const& name, QSize const& size) { return resourceImage(name, size); }

QImage imageNamedTintWithColor(QString const& name, QColor const& color, QSize const& size) {
  return imageTintedWithColor(imageNamed(name, size), color);
}

}  // namespace Tulk
