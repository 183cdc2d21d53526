/*
 * Pairs a font kind with a colour, default-constructed when none is given.
 */
#include "core/app/text_style.h"

namespace Gui {

TextStyle::TextStyle(int32_t font) : _font(font), _color() {}

TextStyle::TextStyle(int32_t font, Color const& color)
    : _font(font), _color(color) {}

}  // namespace Gui
