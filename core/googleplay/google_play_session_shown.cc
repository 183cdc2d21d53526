// What the window shows of the account's playlists: at a start, the
// stored ones with the waiting edits on them; as the answers to their
// creations and deletions come, the stand-in of a new playlist takes the
// id the service gave, or leaves; a playlist kept aside while its
// deletion waited leaves for good, or comes back. Where each goes is
// WaitingPlaylistEdits' to say, here as everywhere the table changes.

#include <map>
#include <set>

#include <boost/make_shared.hpp>

#include "core/base/default_executor.h"
#include "core/googleplay/google_play_session_impl.h"
#include "core/googleplay/waiting_playlist_edits.h"
#include "core/model/modifiable_playlist.h"
#include "core/store/managed_object_origin.h"

namespace Tulk {

// The one rule for what a start shows: the stored records as the base,
// every waiting entry of the journal replayed over them. A kill may find
// the journal ahead of the records (an entry is written at once, the
// records it changes with the store's next sweep, or not at all for a new
// playlist not yet named), so nothing an edit wrote into a record is
// relied on: the name and list shown are the base's with the waiting
// renames, additions, removals and moves on them (ModifiablePlaylist), a
// playlist being made shows from its creation even with no record, one
// being deleted is kept aside (WaitingPlaylistEdits); the library's songs
// take the waiting song fields and removals as they are read
// (loadPlaylistFromStore).
void GooglePlaySessionImpl::showStoredPlaylists() {
  boost::shared_ptr<GooglePlaySessionImpl> const self = this->self();
  boost::weak_ptr<void const> const owner = self;
  boost::shared_ptr<WaitingPlaylistEdits const> const waiting =
      boost::make_shared<WaitingPlaylistEdits const>(journal()->entries());
  std::set<std::string> unstored = waiting->beingMade();
  // Answered in a run that ended before its entry left the store, whose
  // record took the id given already: shown under that id, not twice.
  std::map<std::string, std::string> madeAs;
  for (JournalEntry const& entry : journal()->entries()) {
    if (entry.kind != JournalEntry::PlaylistCreate || !entry.answered()) continue;
    std::map<std::string, std::string> const ids = entry.givenIds();
    auto const given = ids.find(entry.playlistId());
    if (given != ids.end() && !given->second.empty())
      madeAs[given->second] = entry.playlistId();
  }
  auto show = [&](boost::shared_ptr<Base::ManagedObject> const& record, std::string const& id) {
    boost::shared_ptr<ModifiablePlaylist> const playlist = ModifiablePlaylist::create(record, self);
    // The stored name is the base, whether or not the sweep wrote a
    // waiting rename into it before the kill; one being made takes its
    // name from its creation.
    playlist->setServiceName(JournalEntry::isWaitingId(id) ? std::string() : playlist->name());
    _dataExecutor.addTask([self, id, playlist, waiting] {
      // One whose deletion waits stays out of sight until the service
      // answers; one shown already stays the one shown.
      waiting->place(id, playlist, self->_playlists, self->_deletedPlaylists);
    });
    loadPlaylistFromStore(playlist, id);
  };
  for (auto const& record : _document->fetch(_playlistEntity, Base::DbPredicate(), owner)) {
    std::string const id = record->valueForKey("id").toString();
    if (waiting->placeOf(id) == WaitingPlaylistEdits::Gone) {
      // A new playlist whose creation left the journal before its record
      // took the id the service gave: the fetch shows what was made.
      if (record->origin()) record->origin()->removeFromStore();
      continue;
    }
    unstored.erase(id);
    auto const made = madeAs.find(id);
    if (made != madeAs.end()) unstored.erase(made->second);
    show(record, id);
  }
  // Made just before a kill, before the store's sweep wrote its record.
  for (std::string const& id : unstored) {
    Base::AttributeValues values;
    values.insert(std::make_pair("id", Base::AttributeValue(id)));
    if (boost::shared_ptr<Base::ManagedObject> const record =
            _document->insert(_playlistEntity, values, owner))
      show(record, id);
  }
}

bool GooglePlaySessionImpl::forgetUnmadePlaylists(EditJournal const& journal) {
  std::vector<boost::shared_ptr<IPlaylist>> gone;
  boost::shared_ptr<GooglePlaySessionImpl> const session = self();
  _dataExecutor.addTaskAndWait([&] {
    gone = WaitingPlaylistEdits(journal.entries())
               .takeGone(session->_playlists, session->_deletedPlaylists);
  });
  for (boost::shared_ptr<IPlaylist> const& playlist : gone) {
    auto const stored = boost::dynamic_pointer_cast<StoredPlaylist>(playlist);
    if (stored && stored->record() && stored->record()->origin())
      stored->record()->origin()->removeFromStore();
  }
  return !gone.empty();
}

void GooglePlaySessionImpl::deletionSettled(EditJournal& journal, std::string const& playlistId,
                                            bool taken) {
  boost::shared_ptr<IPlaylist> deleted;
  boost::shared_ptr<GooglePlaySessionImpl> const session = self();
  _dataExecutor.addTaskAndWait([&] {
    WaitingPlaylistEdits const waiting(journal.entries());
    deleted = waiting.takeSettled(playlistId, session->_deletedPlaylists);
    if (deleted && !taken)
      waiting.place(playlistId, deleted, session->_playlists, session->_deletedPlaylists);
  });
  if (!taken) {
    playlistsChanged();
    return;
  }
  auto const stored = boost::dynamic_pointer_cast<StoredPlaylist>(deleted);
  if (stored && stored->record() && stored->record()->origin()) {
    stored->record()->origin()->removeFromStore();
    return;
  }
  // Not the object this session set aside (another session's, or one
  // made again from the store meanwhile): the record of that id leaves
  // all the same (the object alive under it, if any), or the next start
  // would show it again.
  Base::AttributeValues values;
  values.insert(std::make_pair("id", Base::AttributeValue(playlistId)));
  boost::shared_ptr<Base::ManagedObject> const record =
      document()->insert(_playlistEntity, values, boost::weak_ptr<void const>(session));
  if (record && record->origin()) record->origin()->removeFromStore();
}

void GooglePlaySessionImpl::showCreatedPlaylist(EditJournal& journal, JournalEntry const& entry,
                                                std::string const& id,
                                                std::map<std::string, std::string> const& given) {
  boost::shared_ptr<GooglePlaySessionImpl> const session = self();
  std::string const standInId = entry.playlistId();
  std::vector<std::string> const ids = entry.texts("songIds");
  std::vector<boost::shared_ptr<ISong>> const songs = songsOfEdit(entry);
  std::vector<SongEntry> entries = entriesGiven(entry, songs, given);
  bool const whole = songs.size() == ids.size() && entries.size() == ids.size();
  // The playlist shown under the stand-in id becomes the one made, so that
  // a window showing it goes on showing it.
  boost::shared_ptr<ModifiablePlaylist> playlist;
  if (!standInId.empty()) playlist = ownPlaylist(standInId);
  bool const known = playlist && playlist->record();
  if (!known && ownPlaylist(id)) {
    // Shown under the id given already: the store took this answer in a
    // run that ended before the entry left it.
    journal.renameIds(given);
    forgetUnmadePlaylists(journal);
    if (boost::shared_ptr<ModifiablePlaylist> const shown = ownPlaylist(id)) shown->refreshView();
    playlistsChanged();
    return;
  }
  if (!known) {
    // The later edits name the ids the service gave from now on.
    journal.renameIds(given);
    Base::AttributeValues values;
    values.insert(std::make_pair("id", Base::AttributeValue(id)));
    boost::shared_ptr<Base::ManagedObject> const record =
        _document->insert(_playlistEntity, values, boost::weak_ptr<void const>(session));
    if (!record) return;
    playlist = ModifiablePlaylist::create(record, session);
  } else {
    // The playlist takes the id given in the same step as the later edits
    // come to name it, before it shows anything again: shown under the
    // stand-in with edits naming the new id, it would show none of them
    // for a moment (its name and order as made), and the sidebar would
    // sort it twice. In one task also so that a deletion made meanwhile
    // finds it under one id or the other.
    boost::shared_ptr<Base::Document> const store = document();
    bool moved = false;
    _dataExecutor.addTaskAndWait([&] {
      journal.renameIds(given);
      WaitingPlaylistEdits const waiting(journal.entries());
      for (PlaylistTable* table : {&session->_playlists, &session->_deletedPlaylists}) {
        auto const shown = table->find(standInId);
        if (shown == table->end()) continue;
        if (session->_playlists.count(id) != 0 || session->_deletedPlaylists.count(id) != 0)
          return;
        if (!store->changeKey(playlist->record(), Base::AttributeValue(id))) return;
        boost::shared_ptr<IPlaylist> const same = shown->second;
        table->erase(shown);
        // Shown, or kept aside when a deletion of it waits.
        moved = waiting.place(id, same, session->_playlists, session->_deletedPlaylists);
        return;
      }
    });
    if (!moved) {
      // Another object shows the id already (a fetch found it), or the
      // store is gone: the stand-in leaves, the fetch shows what was made.
      forgetUnmadePlaylists(journal);
      _playlistsOutOfStep = _checkAfterSending = true;
    }
  }
  playlist->setServiceName(entry.text("name"));
  if (!whole) {
    // A short answer, or songs this run does not know: the next playlist
    // fetch shows it as the service made it.
    _playlistsOutOfStep = _checkAfterSending = true;
  } else {
    _dataExecutor.addTaskAndWait([&] {
      entries = session->storeAddedEntries(id, std::vector<SongEntry>(), entries);
    });
    playlist->setServiceEntries(entries);
  }
  if (known) {
    playlist->refreshView();
    playlistsChanged();
    return;
  }
  if (!whole) return;
  Base::MainExecutor::instance().addTask(
      [session, playlist] { session->registerPlaylist(playlist); });
}

}  // namespace Tulk
