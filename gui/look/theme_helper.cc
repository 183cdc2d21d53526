/*
 * Answers from one constant table, whose order gives both lists matching indexes: entry 1 is
 * "ThemeCocoa" in one and "Cocoa" in the other.
 */
#include "gui/look/theme_helper.h"

namespace Tulk {

namespace {

struct Theme {
  char const* className;
  char const* displayName;
};

// The dark entry's class name must equal the text sharedManager() compares, or choosing it would
// give the light theme.
Theme const kThemes[] = {{"ThemeModernDark", "Modern Dark"}, {"ThemeCocoa", "Cocoa"}};

}  // namespace

QStringList ThemeHelper::availableThemes() {
  QStringList names;
  for (Theme const& theme : kThemes) names << QString::fromLatin1(theme.className);
  return names;
}

QStringList ThemeHelper::themeNames() {
  QStringList names;
  for (Theme const& theme : kThemes) names << QString::fromLatin1(theme.displayName);
  return names;
}

QString ThemeHelper::themeName(QString const& className) {
  for (Theme const& theme : kThemes) {
    if (className == QLatin1String(theme.className)) return QString::fromLatin1(theme.displayName);
  }
  return QString();
}

}  // namespace Tulk
