// The process-wide application object through which every layer reaches the
// shared services (preferences, the general serial executor, ...).
//
// The shell installs the one instance with setInstance before anything else
// asks for it; instance() is empty before that.
//
// Thread safety: instance and setInstance may be called from any thread.
#ifndef TULK_CORE_APP_I_APP_H_
#define TULK_CORE_APP_I_APP_H_

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include <string>

#include "core/app/i_preferences.h"

namespace Tulk {

class AlbumArtStash;
class DragManager;
class IPlayer;
class IKeychain;
class IPlaylist;
class IWebWindow;
class IWebWindowDelegate;

class IApp : public boost::enable_shared_from_this<IApp> {
 public:
  virtual ~IApp() {}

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

  virtual IPreferences& preferences() = 0;
  // True only for the phone form of the program.
  virtual bool isPhone() = 0;
  // Queues the task on the application's general serial executor and
  // returns at once; all callers' tasks run one at a time, in order.
  virtual void perform(boost::function<void()> const& task) = 0;
  // Made during start-up, before any predicate song list.
  virtual boost::shared_ptr<IPlayer> player() = 0;
  // Publishes a copy of the session manager's category of that type as the
  // selected category; nothing changes when there is none.
  virtual void selectCategory(int type) = 0;
  // Publishes the playlist as the current one; with playFirst, then plays
  // its entry 0 (retrying while its songs load and it stays current).
  virtual void setCurrentPlaylist(boost::shared_ptr<IPlaylist> const& playlist,
                                  bool playFirst) = 0;
  // The one drag manager, owned for the life of the process.
  virtual DragManager& dragManager() = 0;
  // Made on first use and kept for the life of the process.
  virtual boost::shared_ptr<AlbumArtStash> albumArtStash() = 0;
  // One keychain for the life of the process; any thread.
  virtual boost::shared_ptr<IKeychain> keychain() = 0;
  // The application's data folder, created when missing; any thread.
  virtual std::string dataDirectory() = 0;
  // A new, hidden web window calling the delegate; main thread only.
  virtual boost::shared_ptr<IWebWindow> createWebWindow(
      boost::shared_ptr<IWebWindowDelegate> const& delegate) = 0;
  // Shows the main window's message of that code on the main queue; any
  // thread. 1: an error while receiving song data.
  virtual void showMessage(int code) = 0;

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

#endif  // TULK_CORE_APP_I_APP_H_
