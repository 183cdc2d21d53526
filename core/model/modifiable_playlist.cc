#include "core/model/modifiable_playlist.h"

#include "core/base/default_executor.h"
#include "core/base/shared_from_this.h"
#include "core/model/song_manipulation_session.h"
#include "core/model/stored_entry_records.h"

namespace Tulk {

boost::shared_ptr<ModifiablePlaylist> ModifiablePlaylist::create(
    boost::shared_ptr<Base::ManagedObject> record,
    boost::shared_ptr<SongManipulationSession> session) {
  boost::shared_ptr<ModifiablePlaylist> playlist =
      Base::SharedFromThis<ModifiablePlaylist>(record, session).get();
  playlist->initSongArray();
  return playlist;
}

ModifiablePlaylist::ModifiablePlaylist(boost::shared_ptr<Base::ManagedObject> record,
                                       boost::shared_ptr<SongManipulationSession> session)
    : StoredPlaylist(record, session), _session(session), _removable(true) {}

void ModifiablePlaylist::setName(std::string const& name) {
  setStoredName(name);
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  if (session) session->renamePlaylist(name, id());
}

void ModifiablePlaylist::remove() {
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  if (session) session->removePlaylist(shared_from_this());
}

void ModifiablePlaylist::addSongs(std::vector<boost::shared_ptr<ISong>> const& songs) {
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  std::string const playlistId = id();
  boost::shared_ptr<ModifiablePlaylist> const self =
      boost::static_pointer_cast<ModifiablePlaylist>(shared_from_this());
  if (!session) return;
  session->executor().addTask([session, songs, playlistId, self] {
    std::vector<SongEntry> const entries = session->addSongsToPlaylist(playlistId, songs);
    // A count that differs means the request failed: show nothing.
    if (entries.size() != songs.size()) return;
    Base::MainExecutor::instance().addTask([self, entries] { self->appendEntries(entries); });
  });
}

void ModifiablePlaylist::removeSongs(std::vector<SongEntry> const& entries) {
  std::vector<std::string> songIds;
  std::vector<std::string> entryIds;
  bool complete = true;
  for (SongEntry const& entry : entries) {
    if (entry.song()) {
      songIds.push_back(entry.song()->id());
    } else {
      songIds.push_back(std::string());
      complete = false;
    }
    entryIds.push_back(entry.entryId());
  }
  removeEntries(entries);
  removeStoredRecords(entries, id());
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  if (!complete || !session) return;
  std::string const playlistId = id();
  session->executor().addTask([session, entryIds, songIds, playlistId] {
    session->deleteSongs(entryIds, songIds, playlistId);
  });
}

bool ModifiablePlaylist::moveSongs(std::vector<SongEntry> const& moved,
                                   SongEntry const& after, SongEntry const& before) {
  if (!moveEntries(moved, after, before)) return false;
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  if (session) {
    std::string const playlistId = id();
    session->executor().addTask([session, playlistId, moved, after, before] {
      session->moveEntries(playlistId, moved, after, before);
    });
  }
  return true;
}

}  // namespace Tulk
