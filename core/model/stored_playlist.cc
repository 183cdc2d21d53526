/*
 * Reads and writes the id and name straight through the record, so no copy here can go stale, and
 * forwards song edits to the one song array. The editing calls dereference _songArray, which stays
 * null until initSongArray has run, so that step must come before entries are touched.
 */
#include "core/model/stored_playlist.h"

#include <boost/make_shared.hpp>

#include "core/model/add_to_playlist_intent.h"
#include "core/model/playlist_delete_intent.h"

namespace Tulk {

StoredPlaylist::StoredPlaylist(boost::shared_ptr<Base::ManagedObject> record,
                               boost::shared_ptr<ISession> session)
    : IPlaylist(session), _pendingSession(session), _record(record) {}

std::string StoredPlaylist::id() { return _record->valueForKey("id").toString(); }

std::string StoredPlaylist::name() { return _record->valueForKey("name").toString(); }

boost::shared_ptr<ISongIntent> StoredPlaylist::intentForSongs(
    std::vector<SongEntry> const&) {
  return boost::make_shared<AddToPlaylistIntent>(shared_from_this());
}

std::vector<boost::shared_ptr<IPlaylistIntent>> StoredPlaylist::intents() {
  std::vector<boost::shared_ptr<IPlaylistIntent>> result;
  // Asks the virtual isRemovable, so a subclass that answers false gets an empty list without
  // overriding this method.
  if (isRemovable())
    result.push_back(boost::make_shared<PlaylistDeleteIntent>(
        boost::weak_ptr<IPlaylist>(shared_from_this())));
  return result;
}

void StoredPlaylist::initSongArray() {
  // shared_from_this needs a shared_ptr that already owns the playlist, so this cannot move into
  // the constructor.
  boost::shared_ptr<StoredPlaylist> const self = shared_from_this();
  _songArray = boost::make_shared<StoredSongArray>(_pendingSession, self);
  // Ends the strong hold on the session. A second call would build its array from a null session.
  _pendingSession.reset();
}

void StoredPlaylist::setStoredName(std::string const& name) {
  _record->setValueForKey("name", Base::AttributeValue(name));
}

void StoredPlaylist::appendEntries(std::vector<SongEntry> const& entries) {
  _songArray->updateEntries(entries, true);
}

void StoredPlaylist::setEntries(std::vector<SongEntry> const& entries) {
  _songArray->updateEntries(entries, false);
}

void StoredPlaylist::removeEntries(std::vector<SongEntry> const& entries) {
  _songArray->removeEntries(entries);
}

bool StoredPlaylist::moveEntries(std::vector<SongEntry> const& moved,
                                 SongEntry const& after, SongEntry const& before) {
  return _songArray->moveEntries(moved, after, before);
}

}  // namespace Tulk
