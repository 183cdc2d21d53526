/*
 * Provides the library playlist of a Google Play session, handing song removal to the session
 * rather than to the base class.
 */
#include "core/googleplay/song_google_library_playlist.h"

#include <boost/make_shared.hpp>

#include "core/googleplay/google_play_session.h"
#include "core/model/stored_song_array.h"

namespace Tulk {

boost::shared_ptr<SongGoogleLibraryPlaylist> SongGoogleLibraryPlaylist::create(
    boost::shared_ptr<GooglePlaySession> session) {
  boost::shared_ptr<SongGoogleLibraryPlaylist> const playlist =
      boost::make_shared<SongGoogleLibraryPlaylist>(session);
  // Runs after construction, when a shared pointer already owns the playlist, which is not yet so
  // inside the constructor.
  playlist->initSongArray();
  return playlist;
}

SongGoogleLibraryPlaylist::SongGoogleLibraryPlaylist(
    boost::shared_ptr<GooglePlaySession> const& session)
    : SongLibraryPlaylist(session) {}

void SongGoogleLibraryPlaylist::removeSongs(std::vector<SongEntry> const& entries) {
  boost::shared_ptr<GooglePlaySession> const owner =
      boost::dynamic_pointer_cast<GooglePlaySession>(session());
  // The cast is empty when the session is gone or of another kind; the base class then does the
  // removal.
  if (!owner) {
    SongLibraryPlaylist::removeSongs(entries);
    return;
  }
  owner->removeFromLibrary(entries);
}

}  // namespace Tulk
