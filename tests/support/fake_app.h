// The one application-object double for tests: settable preferences (with
// the registered defaults the core relies on), a settable phone form,
// perform() on a real serial executor, a FakePlayer, a drag manager, a
// settable album-art stash (none by default), and a log of the category
// selections and current-playlist changes, in call order.
//
// Install with FakeApp::install(); the returned app stays installed until
// another is installed or IApp::setInstance(nullptr) is called.
#ifndef TULK_TESTS_SUPPORT_FAKE_APP_H_
#define TULK_TESTS_SUPPORT_FAKE_APP_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "core/contracts/i_app.h"
#include "tests/support/fake_keychain.h"
#include "core/contracts/i_keychain.h"
#include "core/contracts/i_web_window.h"
#include "core/contracts/i_preferences.h"
#include "core/base/serial_executor.h"
#include "core/model/drag_manager.h"
#include "core/model/i_player.h"

namespace Tulk {

class FakePreferences : public IPreferences {
 public:
  // Starts with the registered defaults: "ShowLastItemsCount" 500,
  // "ShowLastDaysCount" 14.
  FakePreferences();

  bool boolForKey(std::string const& key) const override;
  long integerForKey(std::string const& key) const override;
  void setIntegerForKey(std::string const& key, long value) override;

  void setBoolForKey(std::string const& key, bool value) {
    setIntegerForKey(key, value ? 1 : 0);
  }

 private:
  mutable boost::mutex _mutex;
  std::map<std::string, long> _values;
};

// Plays nothing; tests fire its rating-changed event by hand.
class FakePlayer : public IPlayer {
 public:
  void previous() override {}
  void playPause() override {}
  void next() override {}
  void cycleRating(boost::shared_ptr<ISong> const&) override {}
  void cyclePlayedSongRating() override {}
  void seek(float) override {}
  void setShuffle(bool on) override { _shuffle.signal(on); }
  void setRepeat(Repeat mode) override { _repeat.signal(mode); }
  void playEntry(boost::shared_ptr<IPlaylist> const&, SongEntry const&) override {}
  void stopPlayingFrom(boost::shared_ptr<ISession> const&) override {}

  void emitRatingChanged() { _ratingChanged.signal(); }
};

// An in-memory keychain; a test can make saves fail (the item is then left
// as it was, as the platform keychain leaves it).
class FakeApp : public IApp {
 public:
  FakeApp();

  // Makes a fresh app and installs it as the process-wide instance.
  static boost::shared_ptr<FakeApp> install();

  IPreferences& preferences() override { return _preferences; }
  FakePreferences& fakePreferences() { return _preferences; }
  bool isPhone() override { return _phone; }
  void setPhone(bool phone) { _phone = phone; }
  void perform(boost::function<void()> const& task) override;
  // The FakePlayer, or the player a test installed.
  boost::shared_ptr<IPlayer> player() override {
    return _installedPlayer ? _installedPlayer : boost::shared_ptr<IPlayer>(_player);
  }
  void setPlayer(boost::shared_ptr<IPlayer> const& player) { _installedPlayer = player; }
  boost::shared_ptr<FakePlayer> const& fakePlayer() { return _player; }
  // Logged as "selectCategory <type>".
  void selectCategory(int type) override;
  // Logged as "setCurrentPlaylist <id> play" (or "... noplay").
  void setCurrentPlaylist(boost::shared_ptr<IPlaylist> const& playlist,
                          bool playFirst) override;
  DragManager& dragManager() override { return _dragManager; }
  boost::shared_ptr<AlbumArtStash> albumArtStash() override;
  void setAlbumArtStash(boost::shared_ptr<AlbumArtStash> const& stash);

  boost::shared_ptr<IKeychain> keychain() override { return _keychain; }
  boost::shared_ptr<FakeKeychain> const& fakeKeychain() { return _keychain; }
  // Shares a keychain with an earlier app (a restart keeps the keychain).
  void setKeychain(boost::shared_ptr<FakeKeychain> const& keychain) { _keychain = keychain; }
  // A fresh folder under the system's temporary folder unless set.
  std::string dataDirectory() override;
  void setDataDirectory(std::string const& path);
  typedef boost::function<boost::shared_ptr<IWebWindow>(
      boost::shared_ptr<IWebWindowDelegate> const&)>
      WebWindowFactory;
  // Without a factory no window can be made (empty pointer).
  boost::shared_ptr<IWebWindow> createWebWindow(
      boost::shared_ptr<IWebWindowDelegate> const& delegate) override;
  void setWebWindowFactory(WebWindowFactory const& factory);
  int webWindowsMade() const;
  // Logged as "showMessage <code>".
  void showMessage(int code) override;
  // Logged as "showMessageText <text>".
  void showMessageText(std::string const& text) override;
  // Logged as "showSessionNote <session> <kind> <text>" (an empty text
  // removes the note).
  void showSessionNote(std::uint64_t session, int kind, std::string const& text) override;
  // Logged as "endSessionNotes <session>".
  void endSessionNotes(std::uint64_t session) override;
  // The latest text a session gave for notes of that kind: empty when it
  // was removed, or never given.
  std::string lastSessionNote(int kind) const;
  // Whether a session ever showed (removed) a note of that kind.
  bool sessionNoteShown(int kind) const;
  bool sessionNoteRemoved(int kind) const;
  // The session's notes from its calls: each kind's latest text; the end
  // takes all away (a note given after it counts again, so that a test
  // sees it).
  std::map<int, std::string> sessionNotes(std::uint64_t session) const;

  std::vector<std::string> calls() const;

  // Logged as "editPlaylistName <id>"; the playlist is kept.
  void editPlaylistName(boost::shared_ptr<IPlaylist> const& playlist) override;
  std::vector<boost::shared_ptr<IPlaylist>> editedPlaylists() const;
  // The platform's cache folder is not doubled.
  std::string cacheDirectory() override { return std::string(); }
  boost::shared_ptr<IFileManager> createFileManager() override;

 private:
  FakePreferences _preferences;
  bool _phone = false;
  boost::shared_ptr<FakePlayer> _player;
  boost::shared_ptr<IPlayer> _installedPlayer;
  DragManager _dragManager;
  mutable boost::mutex _mutex;
  std::vector<std::string> _calls;
  std::vector<boost::shared_ptr<IPlaylist>> _edited;
  boost::shared_ptr<AlbumArtStash> _stash;
  boost::shared_ptr<FakeKeychain> _keychain;
  std::string _dataDirectory;
  WebWindowFactory _webWindowFactory;
  int _webWindowsMade = 0;
  Base::SerialExecutor _executor;
};

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_FAKE_APP_H_
