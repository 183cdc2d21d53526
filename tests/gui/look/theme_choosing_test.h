// A test that picks the visual theme by its stored name, as the preferences
// do; afterwards the theme goes back to the one of the stored setting, in
// every part of the program that follows it.
#ifndef TULK_TESTS_GUI_LOOK_THEME_CHOOSING_TEST_H_
#define TULK_TESTS_GUI_LOOK_THEME_CHOOSING_TEST_H_

#include <QString>

#include <gtest/gtest.h>

#include "gui/look/theme_change.h"
#include "gui/look/theme_manager.h"

namespace Tulk {

class ThemeChoosingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ThemeManager::setThemeNameSource(nullptr);
    applyVisualThemeChange();
  }

  // The stored name becomes name; nothing takes it up yet.
  static void storeThemeName(QString const& name) {
    ThemeManager::setThemeNameSource([name] { return name; });
  }
  // The stored name becomes name and the program applies it, as after a
  // change in the preferences.
  static void choose(QString const& name) {
    storeThemeName(name);
    applyVisualThemeChange();
  }
};

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_LOOK_THEME_CHOOSING_TEST_H_
