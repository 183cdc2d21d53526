/*
 * Passes the playlist's operations on to one StoredSongArray, which initSongArray creates after
 * construction and only while the session is alive. Without that array, changes to the list do
 * nothing and no intent is offered.
 */
#include "core/model/song_library_playlist.h"

#include <boost/make_shared.hpp>

#include "core/model/all_access_to_library_intent.h"
#include "core/model/i_session.h"
#include "core/model/stored_entry_records.h"

namespace Tulk {

boost::shared_ptr<SongLibraryPlaylist> SongLibraryPlaylist::create(
    boost::shared_ptr<ISession> const& session) {
  boost::shared_ptr<SongLibraryPlaylist> const playlist =
      boost::make_shared<SongLibraryPlaylist>(session);
  playlist->initSongArray();
  return playlist;
}

SongLibraryPlaylist::SongLibraryPlaylist(boost::shared_ptr<ISession> session)
    : IPlaylist(session), _name("My Library"), _id("all"), _keepsOwnOrder(false) {}

void SongLibraryPlaylist::initSongArray() {
  boost::shared_ptr<ISession> const owner = session();
  if (!owner) return;
  // shared_from_this throws until a shared pointer owns the object, so this step can't be moved
  // into the constructor.
  boost::shared_ptr<SongLibraryPlaylist> const self = shared_from_this();
  _songArray = boost::make_shared<StoredSongArray>(owner, self);
}

boost::shared_ptr<ISongIntent> SongLibraryPlaylist::intentForSongs(
    std::vector<SongEntry> const& entries) {
  boost::shared_ptr<ISession> const owner = session();
  if (!owner || !_songArray) return boost::shared_ptr<ISongIntent>();
  // The whole library, not the filtered view: during a search the view
  // hides songs the library already holds.
  for (SongEntry const& entry : entries)
    if (!_songArray->holds(entry))
      return boost::make_shared<AllAccessToLibraryIntent>(owner);
  // Reached when the library holds every entry, and also when the list of entries is empty.
  return boost::shared_ptr<ISongIntent>();
}

void SongLibraryPlaylist::removeSongs(std::vector<SongEntry> const& entries) {
  if (_songArray) _songArray->removeEntries(entries);
  // Stands outside the check above: the records under this playlist's id are removed even when
  // there is no song array.
  removeStoredRecords(entries, _id);
}

void SongLibraryPlaylist::appendEntries(std::vector<SongEntry> const& entries) {
  if (_songArray) _songArray->updateEntries(entries, true);
}

void SongLibraryPlaylist::setEntries(std::vector<SongEntry> const& entries) {
  if (_songArray) _songArray->retainEntries(entries);
}

}  // namespace Tulk
