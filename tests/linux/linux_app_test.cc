#include "core/linux/linux_app.h"

#include "core/contracts/message_codes.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "core/contracts/album_art_stash.h"
#include "core/base/executor.h"
#include "core/base/main_queue.h"
#include "core/googleplay/google_music_settings.h"
#include "core/linux/settings_file_preferences.h"
#include "core/playback/capture_worker.h"
#include "core/playback/download_settings.h"
#include "tests/linux/test_helpers.h"
#include "tests/support/fake_keychain.h"

namespace Tulk {
namespace {

// Points one XDG variable at a folder for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(char const* name, std::string const& value) : _name(name) {
    char const* old = std::getenv(name);
    _had = old != nullptr;
    if (_had) _old = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (_had) {
      ::setenv(_name, _old.c_str(), 1);
    } else {
      ::unsetenv(_name);
    }
  }

 private:
  char const* _name;
  bool _had;
  std::string _old;
};

class LinuxAppTest : public ::testing::Test {
 protected:
  boost::shared_ptr<LinuxApp> make(Json::Value const& stored = Json::Value(Json::objectValue)) {
    _preferences.reset(new SettingsFilePreferences(_folder.file("settings.json")));
    for (auto const& key : stored.getMemberNames()) _preferences->setValueForKey(key, stored[key]);
    return boost::make_shared<LinuxApp>(_preferences, boost::make_shared<FakeKeychain>(), [] {
      return boost::shared_ptr<IPlaybackWorker>(
          new CaptureWorker(CaptureWorker::kAsFastAsPossible, std::string(), false));
    });
  }

  Testing::ScratchFolder _folder;
  boost::shared_ptr<SettingsFilePreferences> _preferences;
};

TEST_F(LinuxAppTest, RegisteredDefaultsHoldUntilAValueIsStored) {
  boost::shared_ptr<LinuxApp> const app = make();
  struct Case {
    char const* key;
    long value;
  };
  for (Case const& c : {Case{"volume", 100}, Case{"PressingBackRewindsSong", 1},
                        Case{"ShowIconsInStatusBar", 1}, Case{"PostSongsToNotificationCenter", 1},
                        Case{"ShowLastDaysCount", 14}, Case{"ShowLastItemsCount", 500},
                        Case{"AlbumCellSize", 100}, Case{"ShowVolume", 1},
                        Case{"RunCount", 0}, Case{"statusbarMode", 0}}) {
    EXPECT_EQ(app->preferences().integerForKey(c.key), c.value) << c.key;
  }
  EXPECT_EQ(app->settings().valueForKey("VisualTheme").asString(), "ThemeCocoa");
  app->preferences().setIntegerForKey("volume", 30);
  EXPECT_EQ(app->preferences().integerForKey("volume"), 30);
}

TEST_F(LinuxAppTest, TransferAndServiceSettingsFollowThePreferences) {
  Json::Value stored;
  stored["HttpRetryCount"] = 3;
  stored["VPNMode"] = 1;
  stored["GoogleMusicServiceHost"] = "http://127.0.0.1:9";
  stored["GoogleMusicHost"] = "127.0.0.1";
  boost::shared_ptr<LinuxApp> const app = make(stored);
  DownloadSettings const download = currentDownloadSettings();
  EXPECT_EQ(download.httpRetryCount, 3);
  EXPECT_TRUE(download.vpnMode);
  GoogleMusicSettings const service = currentGoogleMusicSettings();
  EXPECT_EQ(service.serviceHost, "http://127.0.0.1:9");
  EXPECT_EQ(service.musicHost, "127.0.0.1");
  EXPECT_EQ(service.cookieDomain, GoogleMusicSettings().cookieDomain);

  // A change applies to the next transfer.
  app->preferences().setIntegerForKey("VPNMode", 0);
  EXPECT_FALSE(currentDownloadSettings().vpnMode);
}

TEST_F(LinuxAppTest, SourcesFallBackToTheDefaultsOnceThePreferencesAreGone) {
  Json::Value stored;
  stored["GoogleMusicServiceHost"] = "http://127.0.0.1:9";
  {
    boost::shared_ptr<LinuxApp> app = make(stored);
    _preferences.reset();
  }
  EXPECT_EQ(currentGoogleMusicSettings().serviceHost, GoogleMusicSettings().serviceHost);
  EXPECT_EQ(currentDownloadSettings().httpRetryCount, 0);
}

TEST_F(LinuxAppTest, FoldersAreMadeUnderTheXdgFolders) {
  ScopedVariable data("XDG_DATA_HOME", _folder.file("data"));
  ScopedVariable cache("XDG_CACHE_HOME", _folder.file("cache"));
  boost::shared_ptr<LinuxApp> const app = make();
  std::string const dataFolder = app->dataDirectory();
  std::string const cacheFolder = app->cacheDirectory();
  EXPECT_EQ(dataFolder, _folder.file("data") + "/Tulk");
  EXPECT_EQ(cacheFolder, _folder.file("cache") + "/Tulk/art");
  EXPECT_TRUE(std::filesystem::is_directory(dataFolder));
  EXPECT_TRUE(std::filesystem::is_directory(cacheFolder));
  EXPECT_EQ(app->dataDirectory(), dataFolder);
  EXPECT_TRUE(app->createFileManager());
  EXPECT_NE(app->createFileManager(), app->createFileManager());
  // The album-art cache is made once, in the cache folder.
  boost::shared_ptr<AlbumArtStash> const stash = app->albumArtStash();
  EXPECT_TRUE(stash);
  EXPECT_EQ(app->albumArtStash(), stash);
}

TEST_F(LinuxAppTest, MessagesArriveOnTheMainThreadAndClearAgain) {
  boost::shared_ptr<LinuxApp> const app = make();
  std::string shown = "unset";
  // Whether the message is about playback: the window shows it above the
  // song table rather than in its place.
  bool aboutPlayback = false;
  boost::shared_ptr<Base::SignalConnectionTokenBase> const token = app->message().connect(
      [&](AppMessage const& message) {
        shown = message.text;
        aboutPlayback = message.aboutPlayback;
      },
      Base::defaultExecutor());
  app->showMessage(1);
  Base::MainQueue::runPending();
  EXPECT_EQ(shown,
            "There was an error while receiving song data. If you are persistently unable "
            "to login, please send feedback");
  app->showMessage(kNoMessage);
  Base::MainQueue::runPending();
  EXPECT_EQ(shown, "");
  // The library received whole takes away the failure's message, and only
  // that one.
  app->showMessage(kNoSoundOutputMessage);
  app->showMessage(kSongDataReceivedMessage);
  Base::MainQueue::runPending();
  EXPECT_NE(std::string::npos, shown.find("no sound server"));
  app->showMessage(1);
  app->showMessage(kSongDataReceivedMessage);
  Base::MainQueue::runPending();
  EXPECT_EQ(shown, "");
  // The library's store and the sound output say what went wrong.
  app->showMessage(kStoreUnavailableMessage);
  Base::MainQueue::runPending();
  EXPECT_NE(std::string::npos, shown.find("library could not be opened"));
  EXPECT_NE(std::string::npos, shown.find("another program"));
  EXPECT_FALSE(aboutPlayback);
  // The sound coming back takes away its own message only: the store's
  // stays, as the library still cannot be shown.
  app->showMessage(kSoundOutputBackMessage);
  Base::MainQueue::runPending();
  EXPECT_NE(std::string::npos, shown.find("library could not be opened"));
  app->showMessage(kNoSoundOutputMessage);
  Base::MainQueue::runPending();
  EXPECT_NE(std::string::npos, shown.find("no sound server"));
  EXPECT_TRUE(aboutPlayback);
  app->showMessage(kSoundOutputBackMessage);
  Base::MainQueue::runPending();
  EXPECT_EQ(shown, "");
  // Playback that stopped because songs would not start says why; a new
  // start takes that message away, and only that one.
  app->showMessage(kPlaybackFailedMessage);
  Base::MainQueue::runPending();
  EXPECT_NE(std::string::npos, shown.find("could not be started")) << shown;
  EXPECT_NE(std::string::npos, shown.find("music service")) << shown;
  EXPECT_TRUE(aboutPlayback);
  app->showMessage(kSoundOutputBackMessage);
  Base::MainQueue::runPending();
  EXPECT_NE(std::string::npos, shown.find("could not be started"));
  app->showMessage(kPlaybackStartedMessage);
  Base::MainQueue::runPending();
  EXPECT_EQ(shown, "");
  EXPECT_FALSE(aboutPlayback);
  app->showMessage(kNoSoundOutputMessage);
  app->showMessage(kPlaybackStartedMessage);
  Base::MainQueue::runPending();
  EXPECT_NE(std::string::npos, shown.find("no sound server"));
  app->showMessage(kNoMessage);
  Base::MainQueue::runPending();
  EXPECT_EQ(shown, "");
}

// A store that did not open says why, in place of the library: the cause
// that may pass names what to do, and the store opened after all takes its
// own message away, never another one.
TEST_F(LinuxAppTest, AStoreThatDidNotOpenSaysWhyUntilItOpens) {
  ScopedVariable data("XDG_DATA_HOME", _folder.file("data"));
  boost::shared_ptr<LinuxApp> const app = make();
  std::string shown = "unset";
  boost::shared_ptr<Base::SignalConnectionTokenBase> const token = app->message().connect(
      [&](AppMessage const& message) { shown = message.text; }, Base::defaultExecutor());
  struct Case {
    int code;
    std::string says;
  } const cases[] = {
      {kStoreUnavailableMessage, "in use by another program or cannot be read"},
      {kStoreHeldMessage, "another copy of Tulk is using its store"},
      {kStoreDiskFullMessage,
       "the disk that holds its store (in " + app->dataDirectory() + ") is full"},
      {kStoreNotWritableMessage,
       "may not write in its store's folder (in " + app->dataDirectory() + ")"},
  };
  for (Case const& each : cases) {
    SCOPED_TRACE(each.code);
    app->showMessage(each.code);
    Base::MainQueue::runPending();
    EXPECT_NE(std::string::npos, shown.find(each.says)) << shown;
    app->showMessage(kStoreOpenedMessage);
    Base::MainQueue::runPending();
    EXPECT_EQ(shown, "");
  }
  app->showMessage(kNoSoundOutputMessage);
  app->showMessage(kStoreOpenedMessage);
  Base::MainQueue::runPending();
  EXPECT_NE(std::string::npos, shown.find("no sound server"));
}

// Notes stand beside the library: they never replace a message shown
// instead of the song table, and the service coming back takes away only
// its own note.
TEST_F(LinuxAppTest, NotesLeaveTheLibraryInViewAndClearOnlyTheirOwn) {
  boost::shared_ptr<LinuxApp> const app = make();
  std::string message = "unset", note = "unset";
  boost::shared_ptr<Base::SignalConnectionTokenBase> const messages = app->message().connect(
      [&message](AppMessage const& shown) { message = shown.text; }, Base::defaultExecutor());
  boost::shared_ptr<Base::SignalConnectionTokenBase> const notes = app->notice().connect(
      [&note](std::string const& text) { note = text; }, Base::defaultExecutor());
  Base::MainQueue::runPending();
  EXPECT_EQ(note, "") << "a whole settings file: nothing to say";
  app->showMessage(kStoreUnavailableMessage);
  Base::MainQueue::runPending();
  std::string const storeMessage = message;

  struct Step {
    int code;
    char const* noteHas;  // empty: no note
    char const* noteLacks = "";
  } const steps[] = {
      {kServiceUnreachableMessage, "cannot be reached"},
      {kServiceReachableMessage, ""},
      {kRefreshIncompleteMessage, "refresh did not finish"},
      // The service back leaves another note as it is.
      {kServiceReachableMessage, "refresh did not finish"},
      {kServiceUnreachableMessage, "cannot be reached"},
      // A refresh that got the playlists takes away its own note only.
      {kRefreshCompleteMessage, "cannot be reached", "refresh did not finish"},
      {kServiceReachableMessage, ""},
      // Song edits waiting without a store to keep them: a quit loses them,
      // and the note says so until the store keeps them.
      {kSongEditsWaitingUnkeptMessage, "lost if Tulk quits", "also when Tulk quits"},
      {kSongEditsWaitingMessage, "also when Tulk quits", "lost if"},
      {kSongEditsWaitingUnkeptMessage, "lost if Tulk quits", "also when Tulk quits"},
      {kSongEditsSentMessage, ""},
  };
  for (Step const& step : steps) {
    SCOPED_TRACE(step.code);
    app->showMessage(step.code);
    Base::MainQueue::runPending();
    if (*step.noteHas)
      EXPECT_NE(note.find(step.noteHas), std::string::npos) << note;
    else
      EXPECT_EQ(note, "");
    if (*step.noteLacks) {
      EXPECT_EQ(note.find(step.noteLacks), std::string::npos) << note;
    }
    EXPECT_EQ(message, storeMessage) << "a note never replaces the message";
  }
}

// The sessions' notes reach the notice on the main thread: a session that
// ends takes its notes with it for good, and closed notes stay away until
// they change.
TEST_F(LinuxAppTest, SessionNotesLeaveWithTheirSessionAndStayClosedUntilTheyChange) {
  boost::shared_ptr<LinuxApp> const app = make();
  std::string note = "unset";
  boost::shared_ptr<Base::SignalConnectionTokenBase> const notes = app->notice().connect(
      [&note](std::string const& text) { note = text; }, Base::defaultExecutor());
  app->showSessionNote(1, kEditsNotTakenNote, "not taken");
  app->showSessionNote(1, kServiceUnreachableMessage, noteText(kServiceUnreachableMessage));
  Base::MainQueue::runPending();
  EXPECT_EQ(note, noteText(kServiceUnreachableMessage) + "\nnot taken");
  app->endSessionNotes(1);
  app->showSessionNote(1, kEditsNotTakenNote, "late");
  app->showSessionNote(2, kSongEditsWaitingMessage, "waiting");
  Base::MainQueue::runPending();
  EXPECT_EQ(note, "waiting");
  app->closeNotes();
  app->showSessionNote(2, kSongEditsWaitingMessage, "waiting");
  Base::MainQueue::runPending();
  EXPECT_EQ(note, "");
  app->showSessionNote(2, kPlaylistBeingMadeNote, "being made");
  Base::MainQueue::runPending();
  EXPECT_EQ(note, "being made");
}

// A settings file that cannot be read is set aside; the user is told so at
// that start, with the place of the copy, and not at the next one.
TEST_F(LinuxAppTest, ADamagedSettingsFileIsToldOnceWithItsCopy) {
  { std::ofstream(_folder.file("settings.json")) << "{ \"volume\": 5, "; }
  boost::shared_ptr<LinuxApp> app = make();
  std::string const note = app->notice().lastValue();
  EXPECT_NE(note.find("could not be read"), std::string::npos) << note;
  std::string const copy = _preferences->damagedCopy();
  ASSERT_FALSE(copy.empty());
  EXPECT_NE(note.find(copy), std::string::npos) << note;

  _preferences->setIntegerForKey("volume", 40);
  _preferences->flush();
  app.reset();
  boost::shared_ptr<LinuxApp> const next = make();
  EXPECT_EQ(next->notice().lastValue(), "");
}

TEST_F(LinuxAppTest, SidebarHooksAreCalled) {
  boost::shared_ptr<LinuxApp> const app = make();
  int renames = 0;
  app->editPlaylistName(boost::shared_ptr<IPlaylist>());  // no hook yet: nothing
  app->setSidebar([&renames](boost::shared_ptr<IPlaylist> const&) { ++renames; }, [] {});
  app->editPlaylistName(boost::shared_ptr<IPlaylist>());
  EXPECT_EQ(renames, 1);
}

TEST_F(LinuxAppTest, TheProcessWideObjectIsMadeOnceAndOwned) {
  // It reads the user's own settings file and keyring: only inside the
  // private folders and keyring of scripts/with-test-services.sh.
  if (!std::getenv("TULK_TEST_SCRATCH")) GTEST_SKIP() << "needs scripts/with-test-services.sh";
  boost::shared_ptr<LinuxApp> const& first = LinuxApp::instance();
  EXPECT_EQ(&LinuxApp::instance(), &first);
  EXPECT_EQ(IApp::instance(), first);
  EXPECT_EQ(first->shared_from_this(), first);
  IApp::setInstance(boost::shared_ptr<IApp>());
}

}  // namespace
}  // namespace Tulk
