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
  std::string const previous = this->name();
  setStoredName(name);
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  if (session) session->renamePlaylist(name, id(), previous);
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
  std::string const what = "error adding " + std::to_string(songs.size()) +
                           (songs.size() == 1 ? " song" : " songs") + " to playlist \"" +
                           name() + "\"";
  session->executor().addTask([session, songs, playlistId, self, what] {
    std::vector<SongEntry> const entries = session->addSongsToPlaylist(playlistId, songs);
    // A count that differs means the request failed: show nothing, and say so.
    if (entries.size() != songs.size()) {
      session->reportEditNotTaken(what);
      return;
    }
    Base::MainExecutor::instance().addTask([self, entries] {
      self->appendEntries(entries);
      // The service holds them: an undo of an edit under way keeps them.
      if (self->_editsUnderWay > 0) self->_taken.insert(self->_taken.end(), entries.begin(), entries.end());
    });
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
  std::string const playlistId = id();
  if (!complete || _session.expired()) {
    removeEntries(entries);
    removeStoredRecords(entries, playlistId);
    return;
  }
  int const generation = beginListEdit();
  removeEntries(entries);
  std::string const what = "error modifying playlist \"" + name() + "\": " +
                           std::to_string(entries.size()) +
                           (entries.size() == 1 ? " song" : " songs") +
                           " removed from it shown again";
  sendListEdit(
      generation, what,
      [entryIds, songIds, playlistId](SongManipulationSession& session) {
        return session.deleteSongs(entryIds, songIds, playlistId);
      },
      // The records go only now: a removal not taken keeps them.
      [entries, playlistId] { removeStoredRecords(entries, playlistId); });
}

bool ModifiablePlaylist::moveSongs(std::vector<SongEntry> const& moved,
                                   SongEntry const& after, SongEntry const& before) {
  if (_session.expired()) return moveEntries(moved, after, before);
  int const generation = beginListEdit();
  if (!moveEntries(moved, after, before)) {
    if (--_editsUnderWay == 0) _taken.clear();
    return false;
  }
  std::string const playlistId = id();
  sendListEdit(
      generation, "error modifying playlist \"" + name() + "\": the songs moved are back in place",
      [playlistId, moved, after, before](SongManipulationSession& session) {
        return session.moveEntries(playlistId, moved, after, before);
      },
      boost::function<void()>());
  return true;
}

int ModifiablePlaylist::beginListEdit() {
  if (_editsUnderWay++ == 0) _taken = songArray()->allEntries();
  return _generation.load();
}

void ModifiablePlaylist::endListEdit(int generation, bool taken,
                                     std::vector<SongEntry> const& after,
                                     std::string const& what) {
  --_editsUnderWay;
  if (generation == _generation.load()) {
    if (taken) {
      _taken = after;
    } else {
      // Back to what the service holds: this edit and every later one
      // made on top of it (those are not sent: their generation is gone).
      ++_generation;
      setEntries(_taken);
    }
  }
  if (_editsUnderWay == 0) _taken.clear();
  if (taken) return;
  if (boost::shared_ptr<SongManipulationSession> const session = _session.lock())
    session->reportEditNotTaken(what);
}

void ModifiablePlaylist::sendListEdit(
    int generation, std::string const& what,
    boost::function<bool(SongManipulationSession&)> const& request,
    boost::function<void()> const& onTaken) {
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  boost::shared_ptr<ModifiablePlaylist> const self =
      boost::static_pointer_cast<ModifiablePlaylist>(shared_from_this());
  std::vector<SongEntry> const after = songArray()->allEntries();
  if (!session) {
    endListEdit(generation, true, after, what);
    return;
  }
  session->executor().addTask([session, self, generation, what, request, onTaken, after] {
    bool const current = generation == self->_generation.load();
    bool const taken = current && request(*session);
    if (taken && onTaken) onTaken();
    Base::MainExecutor::instance().addTask([self, generation, taken, after, what] {
      self->endListEdit(generation, taken, after, what);
    });
  });
}

}  // namespace Tulk
