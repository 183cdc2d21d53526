#include "core/googleplay/song_google_library_playlist.h"

#include <boost/make_shared.hpp>

#include "core/googleplay/google_play_session.h"
#include "core/model/stored_entry_records.h"
#include "core/model/stored_song_array.h"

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
  boost::shared_ptr<GooglePlaySession> const owner =
      boost::dynamic_pointer_cast<GooglePlaySession>(session());
  if (!owner) {
    SongLibraryPlaylist::removeSongs(entries);
    return;
  }
  if (boost::shared_ptr<StoredSongArray> const songs = storedSongArray())
    songs->removeEntries(entries);
  std::vector<std::string> songIds;
  for (SongEntry const& entry : entries)
    // Entries of the library always carry a song; one without cannot be
    // named to the service.
    if (entry.song()) songIds.push_back(entry.song()->id());
  boost::shared_ptr<SongGoogleLibraryPlaylist> const self =
      boost::static_pointer_cast<SongGoogleLibraryPlaylist>(shared_from_this());
  std::string const listId = id();
  owner->requestExecutor().addTask([owner, self, songIds, entries, listId] {
    if (owner->deleteSongs(std::vector<std::string>(), songIds, listId)) {
      // The records leave only now: a removal not taken keeps them.
      removeStoredRecords(entries, listId);
      return;
    }
    self->appendEntries(entries);
    owner->reportEditNotTaken("error removing " + std::to_string(entries.size()) +
                              (entries.size() == 1 ? " song" : " songs") +
                              " from the library: shown again");
  });
}

}  // namespace Tulk
