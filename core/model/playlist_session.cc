/*
 * Looks up categories by type under the session's lock and picks the name for a playlist made from
 * songs, leaving its creation to the concrete session.
 */
#include "core/model/playlist_session.h"

#include <boost/thread/lock_guard.hpp>

namespace Tulk {

PlaylistSession::PlaylistSession(boost::shared_ptr<IApp> const& app)
    : ISession(app) {}

boost::optional<PlaylistCategory&> PlaylistSession::categoryOfType(int type) {
  // This lock ends on return, while the reference still points into _categories. A caller that
  // already holds the recursive mutex can lock it again here and keeps the reference protected
  // while editing.
  boost::lock_guard<boost::recursive_mutex> lock(_mutex);
  for (PlaylistCategory& category : _categories)
    if (category.type() == type) return boost::optional<PlaylistCategory&>(category);
  return boost::none;
}

void PlaylistSession::createPlaylistFromSongs(
    std::vector<boost::shared_ptr<ISong>> const& songs) {
  std::string const name = songs.empty() ? std::string("New playlist")
                                         : songs.front()->title();
  createUserPlaylist(songs, name);
}

}  // namespace Tulk
