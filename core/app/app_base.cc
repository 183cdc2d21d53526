/*
 * Builds the managers and the player, wires them together and keeps the current playlist and the
 * selected category in step with the session manager. initialize sets the starting selection, and
 * categoriesChanged later corrects it whenever the categories change. Both selections are
 * signalled values, read back through lastValue. Work that must wait goes to the retry executor
 * and returns through the main executor, while perform uses an executor of its own.
 */
#include "core/app/app_base.h"

#include <chrono>
#include <thread>

#include <boost/pointer_cast.hpp>

#include "core/app/cached_album_art_stash.h"
#include "core/app/last_fm_service.h"
#include "core/contracts/i_file_manager.h"
#include "core/contracts/i_keychain.h"
#include "core/app/preferences_panel.h"
#include "core/app/service_manager.h"
#include "core/app/theme_manager.h"
#include "core/base/default_executor.h"
#include "core/base/main_queue.h"
#include "core/model/i_playlist.h"
#include "core/model/phone_categories_transformer.h"
#include "core/model/session_manager.h"
#include "core/model/song_predicate.h"
#include "core/model/sorted_song_array.h"
#include "core/playback/player.h"

namespace Tulk {

// The theme manager and the retry executor exist from construction on; the other managers and the
// player are made by initialize.
AppBase::AppBase(boost::shared_ptr<IKeychain> const& keychain)
    : _keychain(keychain),
      _themeManager(new Gui::ThemeManager()),
      _retryExecutor(new Base::SerialExecutor()) {}

AppBase::~AppBase() {}

boost::shared_ptr<IPlayer> AppBase::player() { return _player; }

void AppBase::initialize() {
  _player = Player::create();
  // The time listened goes to the Last.fm controller's clock.
  Player::setPlayTimeListener(&LastFmService::playTimePassed);
  // shared_from_this gives the IApp type, so it is cast down to reach categoriesChanged, which
  // IApp callers do not use here.
  boost::shared_ptr<AppBase> const self =
      boost::static_pointer_cast<AppBase>(shared_from_this());
  _sessionManager = SessionManager::create(self);
  _serviceManager.reset(new ServiceManager(_sessionManager));
  _preferencesPanel.reset(new PreferencesPanel());
  if (isPhone()) {
    _sessionManager->setCategoriesTransformer(
        boost::shared_ptr<ICategoriesTransformer>(new PhoneCategoriesTransformer()));
  }
  setCurrentPlaylist(_sessionManager->libraryPlaylist(), false);
  std::vector<PlaylistCategory> const categories = _sessionManager->categories();
  // Only the first default category is signalled; with none marked as default, no selection is
  // made here.
  for (PlaylistCategory const& category : categories) {
    if (category.isDefault()) {
      _selectedCategory.signal(category);
      break;
    }
  }
  _serviceManager->restore();
  // Connected last, so the handler finds the managers, the current playlist and the restored
  // services in place.
  _sessionManager->categoriesChanged().connect(&AppBase::categoriesChanged, self);
}

void AppBase::categoriesChanged() {
  if (!_sessionManager) return;
  boost::shared_ptr<IPlaylist> const current = _currentPlaylist.lastValue();
  // A local copy, so listeners that run during signal cannot disturb the loops below.
  std::vector<PlaylistCategory> const categories = _sessionManager->categories();
  bool found = false;
  for (PlaylistCategory const& category : categories) {
    for (boost::shared_ptr<IPlaylist> const& playlist : category.playlists()) {
      // Compares pointers, not contents: a playlist rebuilt as a new object counts as gone. There
      // is no early exit, because the remaining categories must still be matched by type.
      if (playlist == current) found = true;
    }
    // The selection holds a category by value, so the same type is signalled again to pass on its
    // new contents. If no category has that type, the old selection stays.
    if (category.type() == _selectedCategory.lastValue().type()) {
      _selectedCategory.signal(category);
    }
  }
  if (!found) setCurrentPlaylist(_sessionManager->libraryPlaylist(), false);
}

// Plays the first song, or tries again about 0.2 seconds later while the playlist has none. The
// cycle ends when a song arrives or another playlist becomes current.
void AppBase::playFirstOfCurrentPlaylist() {
  boost::shared_ptr<IPlaylist> const playlist = _currentPlaylist.lastValue();
  boost::shared_ptr<IApp> const self = shared_from_this();
  if (!playlist) return;
  boost::shared_ptr<ISongArray> const songs = playlist->songArray();
  if (songs && songs->count() > 0) {
    if (_player) _player->playInSelectedPlaylist(songs->entryAt(0));
    return;
  }
  // The sleep takes place on the retry executor, so it blocks neither the caller nor the tasks
  // given to perform. The captured pointers keep the application and the playlist alive meanwhile.
  _retryExecutor->addTask([self, playlist] {
    std::this_thread::sleep_for(std::chrono::nanoseconds(kRetryDelayNanos));
    Base::MainExecutor::instance().addTask([self, playlist] {
      if (self->currentPlaylist() == playlist) self->playFirstOfCurrentPlaylist();
    });
  });
}

boost::shared_ptr<AlbumArtStash> AppBase::albumArtStash() {
  // Without a file manager the member stays empty, so the caller gets an empty pointer and the
  // next call tries again.
  if (!_albumArtStash) {
    boost::shared_ptr<IFileManager> const files = createFileManager();
    if (files) _albumArtStash.reset(new CachedAlbumArtStash(cacheDirectory(), files));
  }
  return _albumArtStash;
}

void AppBase::selectCategory(int type) {
  // The session manager merges its categories on the main thread only; a
  // caller elsewhere (the new-station action runs on a session's executor)
  // has the selection made there.
  if (!Base::MainQueue::isMainThread()) {
    // A weak pointer, so the queued task does not prolong the application's life; if it is gone by
    // then, the selection is dropped.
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
  // The result may be of another type than the one asked for; in that case the selection is left
  // alone.
  if (category.type() == type) _selectedCategory.signal(category);
}

void AppBase::searchByAttribute(SongEntry const& entry, std::string const& key) {
  boost::shared_ptr<SessionManager> const sessions = sessionManager();
  if (!sessions) return;
  boost::shared_ptr<IPlaylist> const search = sessions->searchPlaylist();
  if (!search) return;
  boost::shared_ptr<ISong> const song = entry.song();
  // The key only chooses which text of the song to look for; the predicate receives the text, not
  // the key. An entry without a song gives an empty text.
  std::string const text = song ? song->stringForKey(key) : std::string();
  // The filter is set before the playlist becomes current, so listeners to the change find it
  // already applied.
  search->setFilterPredicate(SongPredicate(std::string(), text));
  setCurrentPlaylist(search, false);
}

std::vector<std::pair<std::string, bool>> AppBase::defaultSortDescriptors() {
  return SortedSongArray::sortDescriptorsForKey(std::string(), true);
}

void AppBase::perform(boost::function<void()> const& task) { _executor.addTask(task); }

}  // namespace Tulk
