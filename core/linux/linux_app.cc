/*
 * Joins the application to Linux: settings file, keychain, playback worker, and the texts shown
 * for message codes. The constructor installs the platform and the settings sources; initialize
 * then installs the playback settings and factories before it starts the shared base. What the
 * user is told takes two routes: a single current message goes out through _message, while notes
 * gather on _notes and go out as one text through _notice. After construction, both are changed in
 * tasks on the default executor that hold the app weakly.
 */
#include "core/linux/linux_app.h"

#include "core/contracts/message_codes.h"

#include "core/app/service_manager.h"
#include "core/googleplay/google_play_service.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <json/json.h>

#include "core/base/default_executor.h"
#include "core/contracts/settings_keys.h"
#include "core/googleplay/google_music_settings.h"
#include "core/linux/linux_platform.h"
#include "core/linux/playback_worker.h"
#include "core/linux/posix_file_manager.h"
#include "core/linux/preferences_output_settings.h"
#include "core/linux/secret_service_keychain.h"
#include "core/linux/settings_file_preferences.h"
#include "core/linux/xdg_folders.h"
#include "core/model/sorted_song_array.h"
#include "core/playback/download_settings.h"
#include "core/playback/playback_settings.h"

namespace Tulk {

namespace {

// These texts also identify a message: showMessage takes one away only if the text last shown is
// equal to it. They must therefore stay distinct, and a text with a folder in it must be built the
// same way when it is shown and when it is taken away.
char const kReceivingError[] =
    "There was an error while receiving song data. If you are persistently "
    "unable to login, please send feedback";
char const kStoreUnavailable[] =
    "Your library could not be opened: its store is in use by another program "
    "or cannot be read. Quit any other copy of Tulk, then start Tulk again.";
char const kStoreHeld[] =
    "Your library could not be opened: another copy of Tulk is using its store. Quit the "
    "other copy; your library opens here as soon as it has quit.";
// The store is a folder of its own inside `folder`, and either may be the
// one that refuses writes.
std::string storeNotWritableText(std::string const& folder) {
  return "Your library could not be opened: Tulk may not write in its store's folder (in " +
         folder + "). Make it writable; your library opens as soon as it is.";
}
std::string storeDiskFullText(std::string const& folder) {
  return "Your library could not be opened: the disk that holds its store (in " + folder +
         ") is full. Make room on it; your library opens as soon as there is.";
}
char const kNoSoundOutput[] =
    "Tulk cannot play: no sound server (PulseAudio or PipeWire) can be reached. "
    "Playing works again as soon as one is running.";
char const kPlaybackFailed[] =
    "Playback stopped: three songs in a row could not be started, because the music "
    "service did not deliver them. Press Play to try again.";
std::string settingsDamagedText(std::string const& copy) {
  return "Your settings file could not be read, so Tulk started with the default settings. "
         "The damaged file was kept as " + copy + ".";
}

// A stored non-empty string replaces the default.
void readString(SettingsFilePreferences const& preferences, char const* key,
                std::string& value) {
  boost::optional<std::string> const stored = preferences.stringForKey(key);
  if (stored && !stored->empty()) value = *stored;
}

}  // namespace

boost::shared_ptr<LinuxApp> const& LinuxApp::instance() {
  static boost::shared_ptr<LinuxApp> app;
  static std::once_flag once;
  // Callers that arrive while the app is being built wait for it here. The constructor must not
  // call instance itself, since entering call_once again on the same flag would deadlock.
  std::call_once(once, [] {
    boost::shared_ptr<SettingsFilePreferences> const preferences(
        new SettingsFilePreferences());
    app.reset(new LinuxApp(preferences,
                           boost::shared_ptr<IKeychain>(new SecretServiceKeychain())));
    // Registered inside the once block, so no caller of instance gets the app before IApp knows
    // it.
    IApp::setInstance(app);
  });
  return app;
}

// An empty workerFactory selects the PulseAudio one; a caller such as a test can pass its own. It
// is only stored here, and initialize hands it to PlaybackController.
LinuxApp::LinuxApp(boost::shared_ptr<SettingsFilePreferences> const& preferences,
                   boost::shared_ptr<IKeychain> const& keychain,
                   PlaybackController::WorkerFactory const& workerFactory)
    : AppBase(keychain),
      _preferences(preferences),
      _workerFactory(workerFactory ? workerFactory : pulseAudioWorkerFactory(preferences)) {
  installLinuxPlatform();
  _preferences->registerDefaults(registeredDefaults());
  // Said once, at the start that found the file damaged.
  std::string const damaged = _preferences->damagedCopy();
  if (!damaged.empty()) {
    // Set directly and not through changeNotes: weak_from_this is still empty while the
    // constructor runs, so a task queued here would find no app and drop the note.
    _notes.set(NoteBoard::kApplication, kSettingsDamagedNote, settingsDamagedText(damaged));
    _notice.signal(_notes.text());
  }
  // The sources hold the preferences weakly: they outlive this object.
  boost::weak_ptr<SettingsFilePreferences> const weak = _preferences;
  // The source reads the preferences afresh on each call, so a changed setting shows at the next
  // call. Once the preferences are gone it returns the defaults of DownloadSettings.
  setDownloadSettingsSource([weak] {
    DownloadSettings settings;
    boost::shared_ptr<SettingsFilePreferences> const preferences = weak.lock();
    if (preferences) {
      settings.httpRetryCount = static_cast<int>(preferences->integerForKey(kHttpRetryCountKey));
      settings.vpnMode = preferences->boolForKey(kVpnModeKey);
      readString(*preferences, kReachabilityHostKey, settings.reachabilityHost);
      // Unless told otherwise, poll the host the music comes from.
      if (settings.reachabilityHost.empty())
        settings.reachabilityHost = serviceHostName(currentGoogleMusicSettings());
    }
    return settings;
  });
  // musicHost has to be read before the sign-in page is derived from it. While it equals the
  // built-in host, signInPage keeps its default too.
  setGoogleMusicSettingsSource([weak] {
    GoogleMusicSettings settings;
    boost::shared_ptr<SettingsFilePreferences> const preferences = weak.lock();
    if (preferences) {
      readString(*preferences, kGoogleMusicServiceHostKey, settings.serviceHost);
      readString(*preferences, kGoogleMusicHostKey, settings.musicHost);
      readString(*preferences, kGoogleMusicCookieDomainKey, settings.cookieDomain);
      readString(*preferences, kGoogleMusicClientKeyKey, settings.clientKey);
      // The sign-in starts on the music host, wherever that is.
      if (settings.musicHost != GoogleMusicSettings().musicHost)
        settings.signInPage = signInPageOnMusicHost(settings);
    }
    return settings;
  });
}

LinuxApp::~LinuxApp() {}

Json::Value LinuxApp::registeredDefaults() {
  Json::Value table(Json::objectValue);
  Json::Value sort(Json::arrayValue);
  // Each descriptor becomes a two-element array, first then second, because JSON has no pair type.
  // The outer array keeps their order.
  for (auto const& descriptor : SortedSongArray::sortDescriptorsForKey(std::string(), true)) {
    Json::Value pair(Json::arrayValue);
    pair.append(descriptor.first);
    pair.append(descriptor.second);
    sort.append(pair);
  }
  table[kSortDescriptorsKey] = sort;
  table[kVolumeKey] = 100;
  table[kShowIconsInStatusBarKey] = true;
  table[kPostSongsToNotificationCenterKey] = true;
  table[kPressingBackRewindsSongKey] = true;
  table[kShowLastDaysCountKey] = 14;
  table[kShowLastItemsCountKey] = 500;
  table[kAlbumCellSizeKey] = 100;
  table[kShowVolumeKey] = true;
  table[kVisualThemeKey] = "ThemeCocoa";
  return table;
}

boost::shared_ptr<PlaybackController> LinuxApp::playbackController() const {
  return PlaybackController::instance();
}

PlaybackController::WorkerFactory LinuxApp::pulseAudioWorkerFactory(
    boost::shared_ptr<SettingsFilePreferences> const& preferences) {
  // The lambda holds the preferences strongly, so they live at least as long as the factory. Each
  // call makes a new worker with its own settings adapter. The two need each other: the worker is
  // built on the adapter, and only then can the adapter be told whom to notify.
  return [preferences]() -> boost::shared_ptr<IPlaybackWorker> {
    boost::shared_ptr<PreferencesOutputSettings> const settings(
        new PreferencesOutputSettings(preferences));
    boost::shared_ptr<PlaybackWorker> const worker(new PlaybackWorker(settings));
    settings->notifyChangesTo(worker);
    return worker;
  };
}

// initialize runs setup as its last step, so the sidebar has to be set before that; a setup given
// later is stored but not run by it.
void LinuxApp::setSidebar(PlaylistHandler const& editName,
                          boost::function<void()> const& setup) {
  _editName = editName;
  _setupCategories = setup;
}

void LinuxApp::editPlaylistName(boost::shared_ptr<IPlaylist> const& playlist) {
  if (_editName) _editName(playlist);
}

IPreferences& LinuxApp::preferences() { return *_preferences; }

std::string LinuxApp::dataDirectory() { return XdgFolders::applicationSupportDirectory(); }

std::string LinuxApp::cacheDirectory() { return XdgFolders::albumArtDirectory(); }

boost::shared_ptr<IFileManager> LinuxApp::createFileManager() {
  return boost::shared_ptr<IFileManager>(new PosixFileManager());
}

// Codes fall into three groups. Those for notes go on to showNotice; those with a text replace the
// current message; those that fill `only` send a message without one of these texts, to take away
// what is named there. A code in none of the groups leaves `only` empty, so its message replaces
// whatever is shown.
void LinuxApp::showMessage(int code) {
  if (code == kServiceUnreachableMessage || code == kRefreshIncompleteMessage ||
      code == kServiceReachableMessage || code == kSongEditsWaitingMessage ||
      code == kSongEditsWaitingUnkeptMessage || code == kSongEditsSentMessage ||
      code == kRefreshCompleteMessage) {
    showNotice(code);
    return;
  }
  AppMessage message;
  if (code == 1) message.text = kReceivingError;
  if (code == kStoreUnavailableMessage) message.text = kStoreUnavailable;
  if (code == kStoreHeldMessage) message.text = kStoreHeld;
  if (code == kStoreDiskFullMessage) message.text = storeDiskFullText(dataDirectory());
  if (code == kStoreNotWritableMessage) message.text = storeNotWritableText(dataDirectory());
  if (code == kNoSoundOutputMessage) message.text = kNoSoundOutput;
  if (code == kPlaybackFailedMessage) message.text = kPlaybackFailed;
  // The library stays usable while playback cannot go on.
  message.aboutPlayback = code == kNoSoundOutputMessage || code == kPlaybackFailedMessage;
  // Codes that take away one message only: another one shown meanwhile
  // stays.
  std::vector<std::string> only;
  // If kStoreHeld is on view when the sound output comes back, it is not in this list and stays;
  // if kNoSoundOutput is on view, it is replaced.
  if (code == kSoundOutputBackMessage) only = {kNoSoundOutput};
  if (code == kPlaybackStartedMessage) only = {kPlaybackFailed};
  if (code == kSongDataReceivedMessage) only = {kReceivingError};
  // Opening the store settles whichever of the store troubles was shown, so all four texts are
  // listed. The two with a folder match only while dataDirectory returns the path it gave when
  // they were shown.
  if (code == kStoreOpenedMessage)
    only = {kStoreUnavailable, kStoreHeld, storeDiskFullText(dataDirectory()),
            storeNotWritableText(dataDirectory())};
  boost::weak_ptr<IApp> const weak = weak_from_this();
  // The last value is compared inside the task and not at the call, so that messages signalled by
  // tasks that ran earlier count. A message queued just before its removal is thus still found.
  Base::defaultExecutor()->addTask([weak, message, only] {
    boost::shared_ptr<LinuxApp> const self =
        boost::static_pointer_cast<LinuxApp>(weak.lock());
    // The app may have gone between queueing and running; the task then does nothing.
    if (!self) return;
    if (!only.empty() &&
        std::find(only.begin(), only.end(), self->_message.lastValue().text) == only.end())
      return;
    self->_message.signal(message);
  });
}

void LinuxApp::showNotice(int code) {
  // The kind is the note's place on the board, and the code chooses its words. A code that ends a
  // trouble is mapped to the kind of the code that began it, so it acts on that same note.
  int kind = code;
  // A code that takes away one note only: the others stay.
  if (code == kServiceReachableMessage) kind = kServiceUnreachableMessage;
  if (code == kSongEditsSentMessage) kind = kSongEditsWaitingMessage;
  if (code == kRefreshCompleteMessage) kind = kRefreshIncompleteMessage;
  // Edits waiting, kept or not: one note, whichever it says.
  if (code == kSongEditsWaitingUnkeptMessage) kind = kSongEditsWaitingMessage;
  // Asked with the code and not the kind: waiting and unkept edits share one place but have
  // different words.
  std::string const text = noteText(code);
  changeNotes([kind, text](NoteBoard& notes) { notes.set(NoteBoard::kApplication, kind, text); });
}

// The edits the service did not take, named: a note of their own, so that
// the library stays in view beside it.
void LinuxApp::showMessageText(std::string const& text) {
  changeNotes([text](NoteBoard& notes) {
    notes.set(NoteBoard::kApplication, kEditsNotTakenNote, text);
  });
}

// Filed under the session's number and not kApplication, so that endSessionNotes can end them by
// that number alone.
void LinuxApp::showSessionNote(std::uint64_t session, int kind, std::string const& text) {
  changeNotes([session, kind, text](NoteBoard& notes) { notes.set(session, kind, text); });
}

void LinuxApp::endSessionNotes(std::uint64_t session) {
  changeNotes([session](NoteBoard& notes) { notes.end(session); });
}

void LinuxApp::closeNotes() {
  changeNotes([](NoteBoard& notes) { notes.close(); });
}

// The change is copied into the task and runs after the caller may have returned, so a change must
// capture its data by value; a reference to a local would dangle. The board is touched only in the
// task, and its text is signalled after each change, even when it came out the same.
void LinuxApp::changeNotes(boost::function<void(NoteBoard&)> const& change) {
  boost::weak_ptr<IApp> const weak = weak_from_this();
  Base::defaultExecutor()->addTask([weak, change] {
    boost::shared_ptr<LinuxApp> const self =
        boost::static_pointer_cast<LinuxApp>(weak.lock());
    if (!self) return;
    change(self->_notes);
    self->_notice.signal(self->_notes.text());
  });
}

boost::shared_ptr<IWebWindow> LinuxApp::createWebWindow(
    boost::shared_ptr<IWebWindowDelegate> const& delegate) {
  // Without a factory the result is an empty pointer, which the caller has to check for.
  if (!_webWindowFactory) return boost::shared_ptr<IWebWindow>();
  return _webWindowFactory(delegate);
}

void LinuxApp::initialize() {
  PlaybackSettings playback;
  long const buffer = _preferences->integerForKey(kBufferSizeMillisecsKey);
  // Zero and negative values both become 0. Without the test, -1 would turn into 4294967295
  // milliseconds in the cast.
  playback.bufferSizeMillisecs = buffer > 0 ? static_cast<unsigned>(buffer) : 0;
  setPlaybackSettings(playback);
  // The playback settings and both factories are in place before AppBase::initialize, so whatever
  // that starts finds them.
  PlaybackController::setWorkerFactory(_workerFactory);
  // The real service unless a test installed its own.
  if (!ServiceManager::hasGooglePlayServiceFactory()) {
    ServiceManager::setGooglePlayServiceFactory(
        [](boost::shared_ptr<SessionManager> const& sessionManager)
            -> boost::shared_ptr<IService> {
          return GooglePlayService::create(sessionManager);
        });
  }
  AppBase::initialize();
  if (_setupCategories) _setupCategories();
}

}  // namespace Tulk
