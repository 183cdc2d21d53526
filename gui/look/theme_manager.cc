/*
 * Creates the theme on demand and supplies the helpers the themes share. The name source is called
 * only when no object exists, so a changed setting has no effect until refreshTheme() destroys the
 * object and the next sharedManager() asks again. Themes differ through their virtual getters,
 * from which the image names and the lighter button colour are derived here.
 */
#include "gui/look/theme_manager.h"

#include "gui/look/theme_cocoa.h"
#include "gui/look/theme_modern_dark.h"

namespace Tulk {

namespace {

// Static inside a function, so it is built at first use, whatever the order in which other statics
// are initialised.
std::unique_ptr<ThemeManager>& shared() {
  static std::unique_ptr<ThemeManager> theme;
  return theme;
}

// Until the program names its settings, the light theme.
QString noThemeName() { return QString(); }

std::function<QString()>& themeNameSource() {
  static std::function<QString()> source = noThemeName;
  return source;
}

}  // namespace

ThemeManager& ThemeManager::sharedManager() {
  std::unique_ptr<ThemeManager>& theme = shared();
  if (!theme) {
    // Only the exact name picks the dark theme; anything else is the light one.
    if (themeNameSource()() == QLatin1String("ThemeModernDark")) {
      theme.reset(new ThemeModernDark);
    } else {
      theme.reset(new ThemeCocoa);
    }
  }
  return *theme;
}

// Ends the life of any reference sharedManager() gave out; fetch a new one afterwards.
void ThemeManager::refreshTheme() { shared().reset(); }

void ThemeManager::setThemeNameSource(std::function<QString()> const& source) {
  // An empty function would throw bad_function_call when sharedManager() calls it. A theme already
  // made stays in use until refreshTheme().
  themeNameSource() = source ? source : std::function<QString()>(noThemeName);
}

QColor ThemeManager::buttonContentColorLight() const {
  QColor color = buttonContentColor();
  color.setAlphaF(0.8f);
  return color;
}

QString ThemeManager::themedImageName(QString const& suffix) const {
  QString const prefix = themePrefix();
  return prefix.isEmpty() ? QString() : prefix + suffix;
}

QString ThemeManager::knobImageName(bool big) const {
  QString const base = big ? QStringLiteral("knob-big") : QStringLiteral("knob");
  return ovalButtonGradient(false).isEmpty() ? base + QStringLiteral("-cocoa") : base;
}

QColor ThemeManager::white(double n) {
  return QColor::fromRgbF(static_cast<float>(n / 255.0), static_cast<float>(n / 255.0),
                          static_cast<float>(n / 255.0), 1.0f);
}

QColor ThemeManager::rgb(double r, double g, double b) {
  return QColor::fromRgbF(static_cast<float>(r / 255.0), static_cast<float>(g / 255.0),
                          static_cast<float>(b / 255.0), 1.0f);
}

QGradientStops ThemeManager::evenGradient(std::vector<QColor> const& colors) {
  QGradientStops stops;
  // With one colour the loop would divide 0 by 0 and store NaN as the position. Three colours land
  // at 0, 0.5 and 1; none give an empty list.
  if (colors.size() == 1) {
    stops.append({0.0, colors[0]});
    return stops;
  }
  for (std::size_t i = 0; i < colors.size(); ++i) {
    stops.append({static_cast<double>(i) / static_cast<double>(colors.size() - 1), colors[i]});
  }
  return stops;
}

}  // namespace Tulk
