// The main window's start over a settings file, as the program makes it:
// its frame restored by the state keeper, then shown; for the shell's tests
// of where the window comes.
#ifndef TULK_TESTS_GUI_SHELL_WINDOW_START_H_
#define TULK_TESTS_GUI_SHELL_WINDOW_START_H_

#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "core/linux/linux_app.h"
#include "core/linux/settings_file_preferences.h"
#include "gui/common/settings_observer.h"
#include "gui/shell/main_window.h"
#include "gui/shell/window_state_keeper.h"

namespace Tulk {

struct WindowStart {
  // toolWindow: started without a taskbar entry, as in the tray-only mode.
  explicit WindowStart(std::string const& path, bool toolWindow = false)
      : settingsFile(boost::make_shared<SettingsFilePreferences>(path)),
        settings(new SettingsObserver(settingsFile)),
        window(new MainWindow()) {
    settingsFile->registerDefaults(LinuxApp::registeredDefaults());
    if (toolWindow) window->setWindowFlag(Qt::Tool, true);
    keeper.reset(new WindowStateKeeper(settings.get(), window.get(), nullptr));
    keeper->restore();
    window->show();
  }
  ~WindowStart() {
    keeper.reset();
    window.reset();
  }

  boost::shared_ptr<SettingsFilePreferences> settingsFile;
  std::unique_ptr<SettingsObserver> settings;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<WindowStateKeeper> keeper;
};

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_SHELL_WINDOW_START_H_
