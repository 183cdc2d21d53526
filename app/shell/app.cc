#include "app/shell/app.h"

#include <mutex>

#include "app/shell/web_login_window.h"
#include "core/linux/secret_service_keychain.h"
#include "core/linux/settings_file_preferences.h"

namespace Tulk {

boost::shared_ptr<App> const& App::instance() {
  static boost::shared_ptr<App> app;
  static std::once_flag once;
  std::call_once(once, [] {
    boost::shared_ptr<SettingsFilePreferences> const preferences(new SettingsFilePreferences());
    app.reset(new App(preferences, boost::shared_ptr<IKeychain>(new SecretServiceKeychain())));
    IApp::setInstance(app);
  });
  return app;
}

App::App(boost::shared_ptr<SettingsFilePreferences> const& preferences,
         boost::shared_ptr<IKeychain> const& keychain,
         PlaybackController::WorkerFactory const& workerFactory)
    : LinuxApp(preferences, keychain, workerFactory), _settingsFile(preferences) {
  setWebWindowFactory([](boost::shared_ptr<IWebWindowDelegate> const& delegate) {
    return WebLoginWindow::create(delegate);
  });
}

}  // namespace Tulk
