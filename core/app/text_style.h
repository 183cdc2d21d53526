// How a label's text looks: a font kind (0 to 5, mapped to a real font by the
// platform) and a colour. A colour that is not valid (alpha below 0) means
// the view keeps its own text colour.
//
// A plain value type; copies are independent.
#ifndef TULK_CORE_APP_TEXT_STYLE_H_
#define TULK_CORE_APP_TEXT_STYLE_H_

#include <cstdint>

#include "core/contracts/color.h"

namespace Gui {

class TextStyle {
 public:
  // The font kind alone: no colour.
  explicit TextStyle(int32_t font);
  TextStyle(int32_t font, Color const& color);

  int32_t font() const { return _font; }
  Color const& color() const { return _color; }
  void setColor(Color const& color) { _color = color; }

 private:
  int32_t _font;
  Color _color;
};

}  // namespace Gui

#endif  // TULK_CORE_APP_TEXT_STYLE_H_
