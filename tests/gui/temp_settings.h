// The interface's settings over a settings file in a folder of its own,
// removed with the object: what a feature is handed in the program, for
// tests that reach a feature without the whole program.
#ifndef TULK_TESTS_GUI_TEMP_SETTINGS_H_
#define TULK_TESTS_GUI_TEMP_SETTINGS_H_

#include <memory>

#include <QTemporaryDir>

#include <boost/shared_ptr.hpp>

#include "core/linux/settings_file_preferences.h"
#include "gui/common/settings_observer.h"

namespace Tulk {

class TempSettings {
 public:
  TempSettings();
  ~TempSettings();

  SettingsObserver& settings() { return *_observer; }
  // The file underneath, as the program's assembly and other writers see it.
  SettingsFilePreferences& file() { return *_file; }

 private:
  QTemporaryDir _dir;
  boost::shared_ptr<SettingsFilePreferences> _file;
  std::unique_ptr<SettingsObserver> _observer;
};

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_TEMP_SETTINGS_H_
