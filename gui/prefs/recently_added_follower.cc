/*
 * Watches three settings and, when one changes, walks the playlists a callback supplies and gives
 * each Recently Added list among them a new secondary filter. The callback is asked again at every
 * change, so sessions and lists that came or went since are accounted for.
 */
#include "gui/prefs/recently_added_follower.h"

#include <boost/weak_ptr.hpp>

#include "core/contracts/settings_keys.h"
#include "core/model/i_playlist.h"
#include "core/model/session_manager.h"
#include "core/model/song_array.h"
#include "core/model/song_predicate.h"
#include "gui/common/settings_observer.h"

namespace Tulk {

namespace {

// The fingerprints of the two ways of counting (song_predicate.h).
char const kByCountId[] = "LASTADDED";
char const kByDaysId[] = "LASTDAYS";

}  // namespace

RecentlyAddedFollower::RecentlyAddedFollower(SettingsObserver& settings,
                                             Playlists const& playlists, QObject* parent)
    : QObject(parent), _settings(settings), _playlists(playlists) {
  for (char const* key : {kShowLastItemsKey, kShowLastItemsCountKey, kShowLastDaysCountKey}) {
    _settings.observe(key, this, [this] { settingsChanged(); });
  }
  // Must follow the loop: set earlier, registering the three observers could already filter the
  // lists.
  _following = true;
}

RecentlyAddedFollower::Playlists RecentlyAddedFollower::sessionPlaylists(
    boost::shared_ptr<SessionManager> const& sessions) {
  // Held weakly, so the returned function does not keep the manager alive; once it is gone the
  // result is empty.
  boost::weak_ptr<SessionManager> const weak = sessions;
  return [weak] {
    std::vector<boost::shared_ptr<IPlaylist>> playlists;
    boost::shared_ptr<SessionManager> const manager = weak.lock();
    if (!manager) return playlists;
    for (boost::shared_ptr<ISession> const& session : manager->sessions()) {
      if (!session) continue;
      for (PlaylistCategory const& category : session->categories()) {
        playlists.insert(playlists.end(), category.playlists().begin(),
                         category.playlists().end());
      }
    }
    return playlists;
  };
}

// Both ids count whatever the setting says now: a list made as LASTDAYS must still be found after
// the choice moves to songs.
bool RecentlyAddedFollower::isRecentlyAdded(IPlaylist& playlist) {
  std::string const id = playlist.id();
  return id == kByCountId || id == kByDaysId;
}

void RecentlyAddedFollower::settingsChanged() {
  // Calling an empty std::function would throw, so without a callback nothing is done.
  if (!_following || !_playlists) return;
  for (boost::shared_ptr<IPlaylist> const& playlist : _playlists()) {
    if (!playlist || !isRecentlyAdded(*playlist)) continue;
    boost::shared_ptr<ISongArray> const songs = playlist->songArray();
    // A predicate of its own for each list: the day window starts now.
    if (songs) songs->setSecondaryFilterPredicate(SongPredicate::recentlyAdded(_settings));
  }
}

}  // namespace Tulk
