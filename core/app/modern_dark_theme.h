// The one concrete core theme: the blue theme with a blue highlight, a light
// grey for inactive images and a half-transparent white secondary text.
#ifndef TULK_CORE_APP_MODERN_DARK_THEME_H_
#define TULK_CORE_APP_MODERN_DARK_THEME_H_

#include "core/app/blue_theme.h"

namespace Gui {

class ModernDarkTheme : public BlueTheme {
 public:
  TextStyle secondaryTextStyle() override;
  Color highlightColor() override;
  Color inactiveColor() override;
};

}  // namespace Gui

#endif  // TULK_CORE_APP_MODERN_DARK_THEME_H_
