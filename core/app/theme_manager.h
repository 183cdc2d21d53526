// Holds the theme in use. The application object makes one at start-up and
// keeps it for the life of the process; the theme never changes afterwards.
//
// Thread safety: theme may be called from any thread.
#ifndef TULK_CORE_APP_THEME_MANAGER_H_
#define TULK_CORE_APP_THEME_MANAGER_H_

#include <boost/shared_ptr.hpp>

#include "core/app/i_theme.h"

namespace Gui {

class ThemeManager {
 public:
  // Uses a new ModernDarkTheme.
  ThemeManager();

  boost::shared_ptr<ITheme> theme() const { return _theme; }

 private:
  boost::shared_ptr<ITheme> const _theme;
};

}  // namespace Gui

#endif  // TULK_CORE_APP_THEME_MANAGER_H_
