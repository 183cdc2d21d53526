/*
 * Replaces three colours of the blue theme with fixed values.
 */
#include "core/app/modern_dark_theme.h"

namespace Gui {

TextStyle ModernDarkTheme::secondaryTextStyle() {
  // Starts from ITheme's style directly, passing over any BlueTheme override.
  TextStyle style = ITheme::secondaryTextStyle();
  style.setColor(Color(1.0f, 1.0f, 1.0f, 0.5f));
  return style;
}

Color ModernDarkTheme::highlightColor() {
  return Color(63 / 255.0f, 101 / 255.0f, 178 / 255.0f, 1.0f);
}

Color ModernDarkTheme::inactiveColor() {
  return Color(207 / 255.0f, 207 / 255.0f, 207 / 255.0f, 1.0f);
}

}  // namespace Gui
