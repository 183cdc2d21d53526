#include "tests/gui/shell/program_run.h"

#include <QCoreApplication>
#include <QEvent>

#include "core/linux/settings_file_preferences.h"
#include "core/model/session_manager.h"
#include "core/model/song_array.h"
#include "core/playback/playback_controller.h"
#include "gui/desktop/session_events.h"
#include "tests/gui/event_loop_wait.h"

namespace Tulk {

void ProgramRun::launch(boost::shared_ptr<SilentApp> const& app) {
  startLaunching(app);
  finishLaunching();
}

void ProgramRun::startLaunching(boost::shared_ptr<SilentApp> const& app) {
  quit();
  _app = app;
  IApp::setInstance(_app);
  _app->settingsFile()->registerDefaults(AppDelegate::interfaceDefaults());
  _app->initialize();
  _delegate.reset(new AppDelegate(_app, new SessionEvents()));
  _delegate->applicationWillFinishLaunching();
}

void ProgramRun::finishLaunching() {
  _delegate->mainWindow()->show();
  _delegate->applicationDidFinishLaunching();
}

void ProgramRun::quit() {
  if (_app) {
    // The controller outlives the run: a song it still held, playing or
    // prepared, would be taken up by the next run in this process when that
    // one plays a song of the same id.
    PlaybackController::instance()->play(boost::shared_ptr<ISong>());
    PlaybackController::instance()->clearNext();
  }
  _delegate.reset();
  if (_app) {
    // Deliveries already posted by the delegate's parts arrive first, and
    // what they left for later deletion goes.
    deliverQueued();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // As the program does at its end: every change of the settings is on
    // disk before the next run reads the file. The app itself may outlive
    // this (a task of its sessions still running), and with it the writer
    // of its settings.
    if (boost::shared_ptr<SettingsFilePreferences> const settings = _app->settingsFile())
      settings->flush();
    _app->release();
    _app.reset();
    IApp::setInstance(boost::shared_ptr<IApp>());
  }
}

std::uint64_t ProgramRun::librarySongs() const {
  boost::shared_ptr<SessionManager> const sessions = _app ? _app->sessionManager() : nullptr;
  if (!sessions || !sessions->libraryPlaylist()) return 0;
  return sessions->libraryPlaylist()->songArray()->count();
}

}  // namespace Tulk
