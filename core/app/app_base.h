// Everything of the application object that is platform-neutral: the
// managers, the player, the preferences model, the two serial executors and
// the start-up of the core. A platform derives from it and supplies the
// platform operations of IApp.
//
// initialize runs once, on the main thread, after the object was installed
// as the process-wide instance and while a shared pointer owns it (it takes
// a strong reference to itself; without an owner it throws
// boost::bad_weak_ptr). Before initialize the accessors of the managers,
// the player and the preferences model give empty pointers.
//
// Thread safety: categoriesChanged and the retries' second step run on the
// main thread; setCurrentPlaylist, selectCategory and
// playFirstOfCurrentPlaylist on the caller's thread. perform from any thread.
#ifndef TULK_CORE_APP_APP_BASE_H_
#define TULK_CORE_APP_APP_BASE_H_

#include <boost/shared_ptr.hpp>

#include "core/contracts/i_app.h"
#include "core/base/serial_executor.h"
#include "core/model/drag_manager.h"
#include "core/model/song_entry.h"

namespace Tulk {

class Player;

class AppBase : public IApp {
 public:
  // keychain: the platform's keychain.
  explicit AppBase(boost::shared_ptr<IKeychain> const& keychain);
  ~AppBase() override;

  DragManager& dragManager() override { return _dragManager; }
  boost::shared_ptr<SessionManager> sessionManager() override { return _sessionManager; }
  boost::shared_ptr<ServiceManager> serviceManager() override { return _serviceManager; }
  boost::shared_ptr<Gui::ThemeManager> themeManager() override { return _themeManager; }
  boost::shared_ptr<PreferencesPanel> preferencesPanel() override {
    return _preferencesPanel;
  }
  bool isPhone() override { return false; }
  void initialize() override;
  boost::shared_ptr<IPlayer> player() override;
  boost::shared_ptr<IKeychain> keychain() override { return _keychain; }
  // Made on first use over cacheDirectory and a new file manager.
  boost::shared_ptr<AlbumArtStash> albumArtStash() override;
  void playFirstOfCurrentPlaylist() override;
  // Off the main thread, the selection is made there.
  void selectCategory(int type) override;
  void searchByAttribute(SongEntry const& entry, std::string const& key) override;
  std::vector<std::pair<std::string, bool>> defaultSortDescriptors() override;
  void perform(boost::function<void()> const& task) override;

  // Follows the session manager's categories: re-selects the selected
  // category's type and falls back to the library playlist when the
  // current playlist left every category. Main thread.
  void categoriesChanged();

 protected:
  // Waits between attempts of playFirstOfCurrentPlaylist.
  static constexpr long kRetryDelayNanos = 200000000;

  boost::shared_ptr<IKeychain> _keychain;
  DragManager _dragManager;
  boost::shared_ptr<SessionManager> _sessionManager;
  boost::shared_ptr<ServiceManager> _serviceManager;
  boost::shared_ptr<Gui::ThemeManager> _themeManager;
  boost::shared_ptr<Player> _player;
  boost::shared_ptr<PreferencesPanel> _preferencesPanel;
  Base::SerialExecutor _executor;
  boost::shared_ptr<Base::SerialExecutor> _retryExecutor;
};

}  // namespace Tulk

#endif  // TULK_CORE_APP_APP_BASE_H_
