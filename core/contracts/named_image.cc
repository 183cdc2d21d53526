/*
 * Holds an image's name and tint and passes itself to the painter's named-image operation, which
 * does any recolouring.
 */
#include "core/contracts/named_image.h"

#include "core/contracts/i_painter.h"

namespace Gui {

NamedImage::NamedImage(std::string const& name, Color const& tint)
    : _name(name), _tint(tint) {}

void NamedImage::paint(IPainter& painter) const {
  painter.paintNamedImage(*this);
}

}  // namespace Gui
