/*
 * Pairs an image name with a tint and leaves the drawing to the painter.
 */
#include "core/app/named_image.h"

#include "core/app/i_painter.h"

namespace Gui {

NamedImage::NamedImage(std::string const& name, Color const& tint)
    : _name(name), _tint(tint) {}

void NamedImage::paint(IPainter& painter) const {
  painter.paintNamedImage(*this);
}

}  // namespace Gui
