// The visual themes the preferences window offers: their class names (the
// values of "VisualTheme") and display names.
//
// Thread safety: any thread (constant tables).
#ifndef TULK_GUI_LOOK_THEME_HELPER_H_
#define TULK_GUI_LOOK_THEME_HELPER_H_

#include <QString>
#include <QStringList>

namespace Tulk {

class ThemeHelper {
 public:
  // Class names and display names, in the same order.
  static QStringList availableThemes();
  static QStringList themeNames();
  // The display name of a theme class name; a null string for any other text.
  static QString themeName(QString const& className);
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_THEME_HELPER_H_
