// The process-wide application object through which every layer reaches the
// shared managers (sessions, services, themes), the player, the preferences
// model, the album-art cache and the platform services. It also holds the
// two values that tie the interface to the core: the current playlist and
// the selected sidebar category.
//
// The shell installs the one instance with setInstance before anything else
// asks for it; instance() is empty before that. Operations marked "platform"
// are supplied by the concrete object of each platform.
//
// Thread safety: instance and setInstance may be called from any thread.
// The current playlist and the selected category are kept under the
// process-wide value lock and may be read and published from any thread;
// albumArtStash's first call must not race with another (the interface calls
// it on the main thread).
#ifndef TULK_CORE_CONTRACTS_I_APP_H_
#define TULK_CORE_CONTRACTS_I_APP_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/value_signal.h"
#include "core/contracts/i_preferences.h"
#include "core/contracts/playlist_category.h"

namespace Gui {
class ThemeManager;
}

namespace Tulk {

class AlbumArtStash;
class DragManager;
class IFileManager;
class IKeychain;
class ILocalLibrary;
class IPlayer;
class IPlaylist;
class IWebWindow;
class IWebWindowDelegate;
class PreferencesPanel;
class ServiceManager;
class SessionManager;
class SongEntry;

class IApp : public boost::enable_shared_from_this<IApp> {
 public:
  IApp();
  virtual ~IApp();

  static boost::shared_ptr<IApp> instance() {
    boost::lock_guard<boost::mutex> lock(slot().mutex);
    return slot().app;
  }
  // Releases any earlier instance.
  static void setInstance(boost::shared_ptr<IApp> const& app) {
    boost::shared_ptr<IApp> previous;
    {
      boost::lock_guard<boost::mutex> lock(slot().mutex);
      previous = slot().app;
      slot().app = app;
    }
    // previous is released here, outside the lock.
  }

  // The value itself, for connecting and for synchronous reads.
  Base::ValueSignal<boost::shared_ptr<IPlaylist>>& currentPlaylistSignal() {
    return _currentPlaylist;
  }
  Base::ValueSignal<PlaylistCategory>& selectedCategorySignal() {
    return _selectedCategory;
  }
  boost::shared_ptr<IPlaylist> currentPlaylist() const {
    return _currentPlaylist.lastValue();
  }
  PlaylistCategory selectedCategory() const { return _selectedCategory.lastValue(); }

  // Publishes the playlist as the current one (observers hear it even when
  // it is unchanged); with playFirst, then plays its entry 0, retrying while
  // its songs load and it stays current.
  virtual void setCurrentPlaylist(boost::shared_ptr<IPlaylist> const& playlist,
                                  bool playFirst);
  // Publishes a copy of the session manager's category of that type as the
  // selected category; nothing changes when there is none (nor here, where
  // there is no session manager: the application object supplies it).
  virtual void selectCategory(int type);

  // platform: starts renaming the playlist in the sidebar.
  virtual void editPlaylistName(boost::shared_ptr<IPlaylist> const& playlist) = 0;
  // The one drag manager, owned for the life of the process.
  virtual DragManager& dragManager() = 0;
  // platform: typed access to the user's preferences.
  virtual IPreferences& preferences() = 0;
  // platform: the application data folder, created before it is returned.
  virtual std::string dataDirectory() = 0;
  // platform: shows message 0 or 1 instead of the song table; any other
  // code removes it. Callable from any thread.
  virtual void showMessage(int code) = 0;
  // platform: shows the core's own text (edits the service did not take,
  // each named) the same way; an empty text removes the message. Callable
  // from any thread.
  virtual void showMessageText(std::string const& text) { (void)text; }
  // platform: a note beside the library from one session (a number that
  // no other session of the process has): the note of that kind replaces
  // the session's earlier one; an empty text removes it. Callable from any
  // thread; calls of one session arrive in order.
  virtual void showSessionNote(std::uint64_t session, int kind, std::string const& text) {
    (void)session;
    (void)kind;
    (void)text;
  }
  // platform: the session is over: its notes leave at once, and any later
  // one of it is not shown. Callable from any thread.
  virtual void endSessionNotes(std::uint64_t session) { (void)session; }
  // Empty before initialize.
  virtual boost::shared_ptr<SessionManager> sessionManager();
  virtual boost::shared_ptr<ServiceManager> serviceManager();
  virtual boost::shared_ptr<Gui::ThemeManager> themeManager();
  virtual boost::shared_ptr<PreferencesPanel> preferencesPanel();
  // True only for the phone form of the program.
  virtual bool isPhone() = 0;
  // Start-up of the core; once, on the main thread.
  virtual void initialize() {}
  // Made during start-up, before any predicate song list.
  virtual boost::shared_ptr<IPlayer> player() = 0;
  virtual boost::shared_ptr<IKeychain> keychain();
  // The provider of a local-music library; there is none by default.
  virtual boost::shared_ptr<ILocalLibrary> localLibrary();
  // The album-art cache, kept for the life of the process; empty here, the
  // application object makes it on first use.
  virtual boost::shared_ptr<AlbumArtStash> albumArtStash();
  // Plays entry 0 of the current playlist, waiting for entries.
  virtual void playFirstOfCurrentPlaylist() {}
  // Queues the task on the application's general serial executor and
  // returns at once; all callers' tasks run one at a time, in order.
  virtual void perform(boost::function<void()> const& task) = 0;
  // Filters the search playlist by the entry's value of key and makes it
  // current; nothing here, where there is no session manager.
  virtual void searchByAttribute(SongEntry const& entry, std::string const& key);
  // The sort descriptors of the default order, ascending; empty here, the
  // application object supplies them.
  virtual std::vector<std::pair<std::string, bool>> defaultSortDescriptors();
  // Asks the user for a service's credentials; does nothing by default.
  virtual void askForCredentials(std::string const& service, std::string& user,
                                 std::string& password);
  // platform: the album-art cache folder, created before it is returned.
  virtual std::string cacheDirectory() = 0;
  // platform: a new file manager.
  virtual boost::shared_ptr<IFileManager> createFileManager() = 0;
  // platform: a new, hidden web window calling the delegate; main thread
  // only. Empty where the platform has no web view.
  virtual boost::shared_ptr<IWebWindow> createWebWindow(
      boost::shared_ptr<IWebWindowDelegate> const& delegate) = 0;


 protected:
  Base::ValueSignal<boost::shared_ptr<IPlaylist>> _currentPlaylist;
  Base::ValueSignal<PlaylistCategory> _selectedCategory;
  boost::shared_ptr<AlbumArtStash> _albumArtStash;

 private:
  struct Slot {
    boost::mutex mutex;
    boost::shared_ptr<IApp> app;
  };
  static Slot& slot() {
    static Slot instance;
    return instance;
  }
};

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_I_APP_H_
