// The application object of the Linux program: AppBase with the Linux
// platform services. Preferences live in the JSON settings file (with the
// registered defaults table installed at every start), secrets in the
// Secret Service, folders follow XDG, the album-art cache uses the POSIX file
// manager, and the sound goes out through PulseAudio.
//
// The constructor feeds the transfers' and the music service's settings
// from the preferences; initialize copies the playback settings and installs
// the audio output before the player is made, then runs the core's start-up
// and asks the interface to set up its sidebar.
//
// The interface hooks in through setSidebar (renaming a playlist, building
// the categories), the message value (the text to show instead of the
// song table, or above it when it is about playback; empty: the song
// table) and the notice value (the notes beside the song table: a settings
// file set aside at this start, then the notes of the live sessions; see
// NoteBoard).
//
// Thread safety: as AppBase. showMessage from any thread (it publishes on
// the main thread); folders and file managers from any thread.
#ifndef TULK_CORE_LINUX_LINUX_APP_H_
#define TULK_CORE_LINUX_LINUX_APP_H_

#include <cstdint>
#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "core/app/app_base.h"
#include "core/base/value_signal.h"
#include "core/linux/app_message.h"
#include "core/linux/note_board.h"
#include "core/playback/playback_controller.h"

namespace Json {
class Value;
}

namespace Tulk {

class SettingsFilePreferences;

class LinuxApp : public AppBase {
 public:
  typedef boost::function<void(boost::shared_ptr<IPlaylist> const&)> PlaylistHandler;

  // The process-wide object over the user's own settings file and keyring,
  // made on the first call (safe against concurrent first calls) and
  // installed as the IApp instance.
  static boost::shared_ptr<LinuxApp> const& instance();

  // workerFactory: the audio output; empty means PulseAudio with the
  // equaliser reading these preferences.
  LinuxApp(boost::shared_ptr<SettingsFilePreferences> const& preferences,
           boost::shared_ptr<IKeychain> const& keychain,
           PlaybackController::WorkerFactory const& workerFactory =
               PlaybackController::WorkerFactory());
  ~LinuxApp() override;

  // The defaults that hold until the user stores a value.
  static Json::Value registeredDefaults();
  // The PulseAudio output, its equaliser following the preferences.
  static PlaybackController::WorkerFactory pulseAudioWorkerFactory(
      boost::shared_ptr<SettingsFilePreferences> const& preferences);

  void setSidebar(PlaylistHandler const& editName, boost::function<void()> const& setup);
  Base::ValueSignal<AppMessage>& message() { return _message; }
  // The notes shown beside the library, which stays in view (the settings
  // file found damaged at this start, the service cannot be reached, a
  // refresh that did not finish, ...), one a line; empty: none.
  Base::ValueSignal<std::string>& notice() { return _notice; }
  // The user closed the notes: each one shown stays hidden until its text
  // changes. Any thread.
  void closeNotes();
  // The controller the player plays through; its output is this object's
  // once initialize has run.
  boost::shared_ptr<PlaybackController> playbackController() const;
  SettingsFilePreferences& settings() { return *_preferences; }

  void editPlaylistName(boost::shared_ptr<IPlaylist> const& playlist) override;
  IPreferences& preferences() override;
  std::string dataDirectory() override;
  void showMessage(int code) override;
  void showMessageText(std::string const& text) override;
  void showSessionNote(std::uint64_t session, int kind, std::string const& text) override;
  void endSessionNotes(std::uint64_t session) override;
  void initialize() override;
  std::string cacheDirectory() override;
  boost::shared_ptr<IFileManager> createFileManager() override;
  // The embedded sign-in window comes with the desktop interface, which
  // installs its factory; without one there is no window and a sign-in that
  // needs the user fails as a load failure does.
  boost::shared_ptr<IWebWindow> createWebWindow(
      boost::shared_ptr<IWebWindowDelegate> const& delegate) override;
  typedef boost::function<boost::shared_ptr<IWebWindow>(
      boost::shared_ptr<IWebWindowDelegate> const&)>
      WebWindowFactory;
  void setWebWindowFactory(WebWindowFactory const& factory) { _webWindowFactory = factory; }

 private:
  // The notes of showMessage's codes from 5 on (and those that take one
  // away), as the application's own: each kind of note is one line of
  // notice(), in the kinds' order.
  void showNotice(int code);
  // Runs the change on the default executor (the main queue), which alone
  // touches _notes, and publishes the notes then.
  void changeNotes(boost::function<void(NoteBoard&)> const& change);
  static constexpr int kSettingsDamagedNote = 0;

  WebWindowFactory _webWindowFactory;
  boost::shared_ptr<SettingsFilePreferences> _preferences;
  PlaybackController::WorkerFactory _workerFactory;
  PlaylistHandler _editName;
  boost::function<void()> _setupCategories;
  Base::ValueSignal<AppMessage> _message;
  Base::ValueSignal<std::string> _notice;
  NoteBoard _notes;
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_LINUX_APP_H_
