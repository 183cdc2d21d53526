// The session layer that keeps the sidebar categories under a lock and
// knows the user's own playlists.
//
// The concrete session fills _categories and edits them in place through
// categoryOfType while it holds _mutex (recursive), then fires
// _categoriesChanged.
//
// Thread safety: _categories only under _mutex.
#ifndef TULK_CORE_MODEL_PLAYLIST_SESSION_H_
#define TULK_CORE_MODEL_PLAYLIST_SESSION_H_

#include <string>
#include <vector>

#include <boost/optional.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "core/model/i_session.h"

namespace Tulk {

class PlaylistSession : public ISession {
 public:
  explicit PlaylistSession(boost::shared_ptr<IApp> const& app);

  // The user's own playlists (those of category 5).
  virtual std::vector<boost::shared_ptr<IPlaylist>> userPlaylists() = 0;
  // Creates the playlist on the service; it reaches the interface through
  // category 5 and categoriesChanged.
  virtual void createUserPlaylist(
      std::vector<boost::shared_ptr<ISong>> const& songs,
      std::string const& name) = 0;

  // The category of that type in the session's own list, to edit in place
  // (hold _mutex while editing); empty when the session has none. Hides
  // ISession's copying form for holders of a PlaylistSession.
  boost::optional<PlaylistCategory&> categoryOfType(int type);

  // A new user playlist of the songs, named after the first song's title
  // (empty titles included), or "New playlist" when there are no songs.
  void createPlaylistFromSongs(std::vector<boost::shared_ptr<ISong>> const& songs);

 protected:
  boost::recursive_mutex _mutex;
  std::vector<PlaylistCategory> _categories;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_PLAYLIST_SESSION_H_
