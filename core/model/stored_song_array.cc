/*
 * Adds removal actions to the base class's song intents and answers membership over the unfiltered
 * entries. The playlist is locked anew on each call, and keepsOwnOrder picks the kind of removal:
 * once the playlist is gone it returns false, so songIntents takes the library branch.
 */
#include "core/model/stored_song_array.h"

#include <boost/make_shared.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "core/model/i_playlist.h"
#include "core/model/i_session.h"
#include "core/model/remove_from_library_intent.h"
#include "core/model/remove_from_playlist_intent.h"

namespace Tulk {

StoredSongArray::StoredSongArray(boost::shared_ptr<ISession> const& session,
                                 boost::shared_ptr<IPlaylist> const& playlist)
    : SessionSongArray(session), _playlist(playlist) {}

bool StoredSongArray::keepsOwnOrder() const {
  boost::shared_ptr<IPlaylist> const playlist = _playlist.lock();
  return playlist ? playlist->keepsOwnOrder() : false;
}

std::vector<boost::shared_ptr<ISongIntent>> StoredSongArray::songIntents(
    std::vector<SongEntry> const& selection, std::string const& column) const {
  std::vector<boost::shared_ptr<ISongIntent>> result =
      SessionSongArray::songIntents(selection, column);
  if (keepsOwnOrder()) {
    // The playlist may die after keepsOwnOrder returned true; then neither removal is added.
    boost::shared_ptr<IPlaylist> const playlist = _playlist.lock();
    if (playlist) {
      boost::shared_ptr<ISession> const owner = playlist->session();
      boost::shared_ptr<IPlaylist> const library =
          owner ? owner->libraryPlaylist() : boost::shared_ptr<IPlaylist>();
      if (library) {
        boost::shared_ptr<ISongIntent> const drop = library->intentForSongs(selection);
        // A null owner, library or intent leaves out only the library's action; removal from the
        // playlist is still offered.
        if (drop) result.push_back(drop);
      }
      result.push_back(boost::make_shared<RemoveFromPlaylistIntent>(playlist));
    }
  } else if (!session().expired()) {
    result.push_back(boost::make_shared<RemoveFromLibraryIntent>(session()));
  }
  return result;
}

bool StoredSongArray::holds(SongEntry const& entry) const {
  // Held through the scan below too, so a writer taking this mutex cannot change the entries
  // mid-loop.
  boost::shared_lock<boost::shared_mutex> lock(unsorted()->_mutex);
  if (unsorted()->positionOf(entry.entryId()) != SongEntryIndex::kAbsent) return true;
  if (!entry.song()) return false;
  // The same song may be listed under another entry id: with entry "a" holding song S, a query for
  // entry "b" with S fails the id lookup but matches here.
  for (SongEntry const& held : *unsorted()->_entries)
    if (sameSong(held.song(), entry.song())) return true;
  return false;
}

}  // namespace Tulk
