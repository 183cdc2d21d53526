// The application object of the desktop program: the Linux application
// object with the embedded sign-in window, and the bridges from the core to
// the interface (renaming a playlist in the sidebar and building the
// sidebar's categories, through setSidebar; the message shown in place of
// the song table, through message()).
//
// One instance per process, made by instance() before the interface
// starts and installed as the IApp instance.
//
// The services' addresses come from the settings file when set there (a
// stand-in, the demo); otherwise the real services' hold. For Last.fm:
// "LastFmServiceHost" ("scheme://host[:port]") moves the web service and the
// authorisation page; the API key and shared secret are the build's unless
// "LastFmApiKey" names another key, whose shared secret is then the one kept
// in the keychain item kLastFmApiKeychainService whose user name is that
// key (never in the settings file).
//
// Thread safety: as LinuxApp. instance() from any thread.
#ifndef TULK_GUI_SHELL_APP_H_
#define TULK_GUI_SHELL_APP_H_

#include <boost/shared_ptr.hpp>

#include "core/linux/linux_app.h"

namespace Tulk {

class App : public LinuxApp {
 public:
  static char const kLastFmApiKeychainService[];

  // The process-wide object over the user's settings file and keyring,
  // made on the first call (safe against concurrent first calls) and
  // installed as the IApp instance.
  static boost::shared_ptr<App> const& instance();

  App(boost::shared_ptr<SettingsFilePreferences> const& preferences,
      boost::shared_ptr<IKeychain> const& keychain,
      PlaybackController::WorkerFactory const& workerFactory =
          PlaybackController::WorkerFactory());

  // The settings file shared with the interface.
  boost::shared_ptr<SettingsFilePreferences> settingsFile() const { return _settingsFile; }

 private:
  boost::shared_ptr<SettingsFilePreferences> _settingsFile;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_APP_H_
