#include "core/contracts/i_app.h"

#include "core/contracts/album_art_stash.h"
#include "core/contracts/i_file_manager.h"
#include "core/contracts/i_keychain.h"
#include "core/app/theme_manager.h"
#include "core/base/default_executor.h"
#include "core/base/main_queue.h"
#include "core/model/i_playlist.h"
#include "core/model/session_manager.h"
#include "core/model/sorted_song_array.h"
#include "core/model/song_predicate.h"

namespace Tulk {

IApp::IApp() : _selectedCategory(PlaylistCategory()) {}

IApp::~IApp() {}

void IApp::setCurrentPlaylist(boost::shared_ptr<IPlaylist> const& playlist,
                              bool playFirst) {
  _currentPlaylist.signal(playlist);
  if (playFirst) playFirstOfCurrentPlaylist();
}

void IApp::selectCategory(int type) {
  // The session manager merges its categories on the main thread only; a
  // caller elsewhere (the new-station action runs on a session's executor)
  // has the selection made there.
  if (!Base::MainQueue::isMainThread()) {
    boost::weak_ptr<IApp> const weak = weak_from_this();
    Base::MainExecutor::instance().addTask([weak, type] {
      boost::shared_ptr<IApp> const self = weak.lock();
      if (self) self->selectCategory(type);
    });
    return;
  }
  boost::shared_ptr<SessionManager> const sessions = sessionManager();
  if (!sessions) return;
  PlaylistCategory const category = sessions->categoryOfType(type);
  if (category.type() == type) _selectedCategory.signal(category);
}

boost::shared_ptr<SessionManager> IApp::sessionManager() {
  return boost::shared_ptr<SessionManager>();
}

boost::shared_ptr<ServiceManager> IApp::serviceManager() {
  return boost::shared_ptr<ServiceManager>();
}

boost::shared_ptr<Gui::ThemeManager> IApp::themeManager() {
  return boost::shared_ptr<Gui::ThemeManager>();
}

boost::shared_ptr<PreferencesPanel> IApp::preferencesPanel() {
  return boost::shared_ptr<PreferencesPanel>();
}

boost::shared_ptr<IKeychain> IApp::keychain() { return boost::shared_ptr<IKeychain>(); }

boost::shared_ptr<ILocalLibrary> IApp::localLibrary() {
  return boost::shared_ptr<ILocalLibrary>();
}

boost::shared_ptr<AlbumArtStash> IApp::albumArtStash() {
  return _albumArtStash;
}

void IApp::searchByAttribute(SongEntry const& entry, std::string const& key) {
  boost::shared_ptr<SessionManager> const sessions = sessionManager();
  if (!sessions) return;
  boost::shared_ptr<IPlaylist> const search = sessions->searchPlaylist();
  if (!search) return;
  boost::shared_ptr<ISong> const song = entry.song();
  std::string const text = song ? song->stringForKey(key) : std::string();
  search->setFilterPredicate(SongPredicate(std::string(), text));
  setCurrentPlaylist(search, false);
}

std::vector<std::pair<std::string, bool>> IApp::defaultSortDescriptors() {
  return SortedSongArray::sortDescriptorsForKey(std::string(), true);
}

void IApp::askForCredentials(std::string const&, std::string&, std::string&) {}

}  // namespace Tulk
