/*
 * Creates the single theme object that every later caller shares.
 */
#include "core/app/theme_manager.h"

#include <boost/make_shared.hpp>

#include "core/app/modern_dark_theme.h"

namespace Gui {

ThemeManager::ThemeManager() : _theme(boost::make_shared<ModernDarkTheme>()) {}

}  // namespace Gui
