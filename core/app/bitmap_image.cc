/*
 * The image hands itself to the painter's operation for bitmaps.
 */
#include "core/app/bitmap_image.h"

#include "core/contracts/i_painter.h"

namespace Gui {

void BitmapImage::paint(IPainter& painter) const {
  painter.paintBitmapImage(*this);
}

}  // namespace Gui
