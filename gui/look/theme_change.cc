#include "gui/look/theme_change.h"

#include <QApplication>
#include <QObject>
#include <QWidget>

#include "gui/look/theme_manager.h"
#include "gui/look/themed_palettes.h"

namespace Tulk {

namespace {

// Lives for the whole program; connections end with their context objects.
class ThemeChangeNotifier : public QObject {
  Q_OBJECT

 public:
  // The first themed view installs the program's palette.
  static ThemeChangeNotifier& instance() {
    static ThemeChangeNotifier* notifier = [] {
      installThemedApplicationPalette();
      return new ThemeChangeNotifier;
    }();
    return *notifier;
  }

 signals:
  void themeChanged();
};

}  // namespace

void applyThemeNowAndOnChange(QObject* context, std::function<void()> const& apply) {
  apply();
  QObject::connect(&ThemeChangeNotifier::instance(), &ThemeChangeNotifier::themeChanged, context,
                   apply);
}

void applyVisualThemeChange() {
  ThemeManager::refreshTheme();
  installThemedApplicationPalette();
  emit ThemeChangeNotifier::instance().themeChanged();
  for (QWidget* widget : QApplication::allWidgets()) widget->update();
}

}  // namespace Tulk

#include "theme_change.moc"
