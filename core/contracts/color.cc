/*
 * A default colour has alpha -1, which isValid rejects; painting passes the colour to the
 * painter's paintColor.
 */
#include "core/contracts/color.h"

#include "core/contracts/i_painter.h"

namespace Gui {

Color::Color() : _red(0), _green(0), _blue(0), _alpha(-1.0f) {}

Color::Color(float red, float green, float blue, float alpha)
    : _red(red), _green(green), _blue(blue), _alpha(alpha) {}

void Color::paint(IPainter& painter) const { painter.paintColor(*this); }

}  // namespace Gui
