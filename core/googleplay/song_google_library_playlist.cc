#include "core/googleplay/song_google_library_playlist.h"

#include <boost/make_shared.hpp>

#include "core/googleplay/google_play_session.h"

namespace Tulk {

boost::shared_ptr<SongGoogleLibraryPlaylist> SongGoogleLibraryPlaylist::create(
    boost::shared_ptr<GooglePlaySession> session) {
  boost::shared_ptr<SongGoogleLibraryPlaylist> const playlist =
      boost::make_shared<SongGoogleLibraryPlaylist>(session);
  playlist->initSongArray();
  return playlist;
}

SongGoogleLibraryPlaylist::SongGoogleLibraryPlaylist(
    boost::shared_ptr<GooglePlaySession> const& session)
    : SongLibraryPlaylist(session) {}

void SongGoogleLibraryPlaylist::removeSongs(std::vector<SongEntry> const& entries) {
  SongLibraryPlaylist::removeSongs(entries);
  boost::shared_ptr<GooglePlaySession> const owner =
      boost::dynamic_pointer_cast<GooglePlaySession>(session());
  if (!owner) return;
  std::vector<std::string> songIds;
  for (SongEntry const& entry : entries)
    // Entries of the library always carry a song; one without cannot be
    // named to the service.
    if (entry.song()) songIds.push_back(entry.song()->id());
  owner->requestExecutor().addTask([owner, songIds] {
    owner->deleteSongs(std::vector<std::string>(), songIds, "all");
  });
}

}  // namespace Tulk
