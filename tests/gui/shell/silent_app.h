// The program's application object with its sound captured instead of
// played, that a test can take apart again (between two launches, or
// before the stand-in it talks to goes away).
#ifndef TULK_TESTS_GUI_SHELL_SILENT_APP_H_
#define TULK_TESTS_GUI_SHELL_SILENT_APP_H_

#include <string>

#include <boost/shared_ptr.hpp>

#include "gui/shell/app.h"
#include "core/playback/capture_worker.h"

namespace Tulk {

class SilentApp : public App {
 public:
  SilentApp(boost::shared_ptr<SettingsFilePreferences> const& preferences,
            boost::shared_ptr<IKeychain> const& keychain, CaptureWorker::Mode pace)
      : App(preferences, keychain, [pace] {
          return boost::shared_ptr<IPlaybackWorker>(
              new CaptureWorker(pace, std::string(), false));
        }) {}

  void release() {
    _serviceManager.reset();
    _preferencesPanel.reset();
    _sessionManager.reset();
    _player.reset();
  }
};

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_SHELL_SILENT_APP_H_
