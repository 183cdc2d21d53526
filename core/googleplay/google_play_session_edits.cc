// The account's edits: fields of songs, catalogue songs added to the
// library, songs removed from it, and playlists created, filled,
// reordered, renamed and deleted; and the server song lists.
//
// Every edit but the catalogue songs added to the library goes into the
// account's journal before the window shows it, and leaves it once the
// service has answered: what the window shows is what the service last
// gave with the journal applied. The journal is sent from the front, one
// request at a time, on the request executor, so its requests and the
// fetches there run in one order. journal_sending.cc sends it.

#include <memory>
#include <unordered_set>

#include <boost/make_shared.hpp>

#include "core/contracts/i_app.h"
#include "core/contracts/message_codes.h"

#include <iostream>
#include "core/base/default_executor.h"
#include "core/googleplay/google_music_protocol.h"
#include "core/googleplay/create_radio_intent.h"
#include "core/googleplay/google_play_session_impl.h"
#include "core/model/modifiable_playlist.h"
#include "core/model/modifiable_song.h"
#include "core/googleplay/song_google_library_playlist.h"
#include "core/googleplay/waiting_playlist_edits.h"
#include "core/model/song_array.h"
#include "core/model/sorted_song_array.h"
#include "core/store/managed_object_origin.h"
#include "core/model/stored_entry_records.h"

namespace Tulk {

boost::shared_ptr<ISongIntent> GooglePlaySession::radioIntent(
    boost::shared_ptr<IApp> const& app, std::string const& column) {
  return boost::make_shared<CreateRadioIntent>(shared_from_this(), app, column);
}

std::vector<std::string> GooglePlaySession::songIds(
    std::vector<boost::shared_ptr<ISong>> const& songs) {
  std::vector<std::string> ids;
  ids.reserve(songs.size());
  for (auto const& song : songs) ids.push_back(song ? song->id() : std::string());
  return ids;
}

std::vector<SongEntry> GooglePlaySession::entriesForSongs(
    std::vector<boost::shared_ptr<ISong>> const& songs,
    std::vector<SongEntry> const& answerEntries) {
  std::vector<SongEntry> entries;
  if (songs.size() != answerEntries.size()) return entries;
  for (std::size_t i = 0; i < songs.size(); ++i)
    entries.push_back(SongEntry(songs[i], answerEntries[i].entryId()));
  return entries;
}

void GooglePlaySession::removeFromLibrary(std::vector<SongEntry> const& entries) {
  boost::shared_ptr<SongLibraryPlaylist> const library =
      boost::dynamic_pointer_cast<SongLibraryPlaylist>(libraryPlaylist());
  if (library && library->storedSongArray()) library->storedSongArray()->removeEntries(entries);
  std::vector<std::string> ids;
  for (SongEntry const& entry : entries)
    if (entry.song()) ids.push_back(entry.song()->id());
  boost::shared_ptr<GooglePlaySession> const self = shared_from_this();
  requestExecutor().addTask([self, ids, entries] {
    // The records leave only now: a removal not taken keeps them.
    if (self->deleteSongs(std::vector<std::string>(), ids, "all"))
      removeStoredRecords(entries, "all");
  });
}

boost::shared_ptr<GooglePlaySessionImpl> GooglePlaySessionImpl::self() {
  return boost::static_pointer_cast<GooglePlaySessionImpl>(shared_from_this());
}

std::vector<SongEntry> GooglePlaySessionImpl::conceivedSongs(Json::Value const& answer,
                                                             int kind) {
  boost::weak_ptr<GooglePlaySession> weak = self();
  std::unique_ptr<IConceiver> conceiver(_conceiverFactory->conceiver(answer, weak, kind));
  return conceiver->songs();
}

// --- Service requests --------------------------------------------------

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::addSongsToLocker(
    std::vector<std::string> const& ids) {
  return GoogleMusicProtocol::orNull(_protocol->addSongsToLocker(ids));
}

bool GooglePlaySessionImpl::deletePlaylist(std::string const& playlistId) {
  return _protocol->deletePlaylist(playlistId);
}

bool GooglePlaySessionImpl::modifyEntries(
    std::vector<std::string> const& songIds,
    std::map<std::string, std::string> const& stringValues,
    std::map<std::string, unsigned long long> const& numberValues) {
  Json::Value entries(Json::arrayValue);
  for (std::string const& id : songIds) {
    Json::Value entry(Json::objectValue);
    entry["id"] = id;
    for (auto const& field : stringValues) entry[field.first] = field.second;
    // A number replaces a text of the same key.
    for (auto const& field : numberValues)
      entry[field.first] = Json::Value(static_cast<Json::UInt64>(field.second));
    entries.append(entry);
  }
  return _protocol->modifyEntries(entries);
}

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::addToPlaylist(
    std::string const& playlistId, std::vector<std::string> const& songIds) {
  return _protocol->addToPlaylist(songIds, playlistId);
}

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::createPlaylist(
    std::vector<std::string> const& songIds, std::string const& name) {
  return GoogleMusicProtocol::orNull(_protocol->createPlaylist(songIds, name));
}

bool GooglePlaySessionImpl::changePlaylistOrder(std::string const& playlistId,
                                                std::vector<std::string> const& songIds,
                                                std::vector<std::string> const& entryIds,
                                                std::string const& afterEntryId,
                                                std::string const& beforeEntryId) {
  return _protocol->changePlaylistOrder(playlistId, songIds, entryIds, beforeEntryId,
                                        afterEntryId);
}

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::loadSharedPlaylist(
    std::string const& token) {
  return GoogleMusicProtocol::orNull(_protocol->loadSharedPlaylist(token));
}

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::getEphemThumbsUp() {
  return GoogleMusicProtocol::orNull(_protocol->getEphemThumbsUp());
}

bool GooglePlaySessionImpl::deleteSongs(std::vector<std::string> const& entryIds,
                                        std::vector<std::string> const& songIds,
                                        std::string const& listId) {
  return _protocol->deleteSong(entryIds, songIds, listId);
}

// One "editplaylist" request; the journal's sender and sessions without a
// journal call it.
void GooglePlaySessionImpl::renamePlaylist(std::string const& name,
                                           std::string const& playlistId,
                                           std::string const&) {
  _protocol->editPlaylist(name, playlistId);
}

// --- Session edits -----------------------------------------------------

// The song already shows the values; the edit waits in the journal until
// the service has answered it.
void GooglePlaySessionImpl::modifySongs(
    std::vector<std::string> const& songIds,
    std::map<std::string, std::string> const& stringValues,
    std::map<std::string, unsigned long long> const& numberValues) {
  recordEdit(JournalEntry::songFields(songIds, stringValues, numberValues));
  showSongFieldsInEveryList(songIds, stringValues, numberValues);
}

void GooglePlaySessionImpl::showSongFieldsInEveryList(
    std::vector<std::string> const& songIds,
    std::map<std::string, std::string> const& stringValues,
    std::map<std::string, unsigned long long> const& numberValues) {
  // Each list holds a song object (and a record) of its own: the library
  // and every playlist holding the edited song show the edit, not only the
  // list it was made in. Only lists held here are looked at: a followed
  // shared playlist's list is fetched when asked for, and holds songs of
  // the service's answer, not the library's.
  std::vector<boost::shared_ptr<ModifiableSong>> songs;
  auto take = [&songs](SongEntry const& entry) {
    if (auto song = boost::dynamic_pointer_cast<ModifiableSong>(entry.song()))
      songs.push_back(song);
  };
  std::unordered_set<std::string> const ids(songIds.begin(), songIds.end());
  if (boost::shared_ptr<IPlaylist> const library = libraryPlaylist())
    if (auto const array = boost::dynamic_pointer_cast<SortedSongArray>(library->songArray()))
      for (std::string const& id : songIds) take(array->rawEntryWithId(id));
  for (boost::shared_ptr<IPlaylist> const& playlist : userPlaylists()) {
    auto const stored = boost::dynamic_pointer_cast<StoredPlaylist>(playlist);
    boost::shared_ptr<ISongArray> const array = stored ? stored->songArray() : nullptr;
    if (!array) continue;
    for (SongEntry const& entry : array->allEntries())
      if (entry.song() && ids.count(entry.song()->id()) != 0) take(entry);
  }
  for (auto const& song : songs) {
    // The song edited holds the values already: written only where they
    // differ.
    for (auto const& field : stringValues)
      if (song->stringForKey(field.first) != field.second)
        song->loadString(field.first, field.second);
    for (auto const& field : numberValues)
      if (song->uintForKey(field.first) != field.second) song->loadUint(field.first, field.second);
  }
}

void GooglePlaySessionImpl::recordPlaylistEdit(
    JournalEntry const& edit, boost::shared_ptr<ModifiablePlaylist> const&) {
  recordEdit(edit);
}

void GooglePlaySessionImpl::playlistNameShown() { playlistsChanged(); }

std::vector<JournalEntry> GooglePlaySessionImpl::waitingPlaylistEdits(
    std::string const& playlistId) {
  std::vector<JournalEntry> edits = journal()->entriesForPlaylist(playlistId);
  // Songs added in an earlier run show as the library's songs.
  for (JournalEntry& edit : edits) {
    if (edit.kind != JournalEntry::PlaylistAdd && edit.kind != JournalEntry::PlaylistCreate)
      continue;
    std::vector<std::string> const ids = edit.texts("songIds");
    if (edit.songs.size() != ids.size()) edit.songs = librarySongsOf(ids);
  }
  return edits;
}

// The journal first: a fetch that shows the library meanwhile leaves the
// songs out too.
void GooglePlaySessionImpl::removeFromLibrary(std::vector<SongEntry> const& entries) {
  std::vector<SongEntry> named;
  for (SongEntry const& entry : entries)
    // One without a song cannot be named to the service.
    if (entry.song()) named.push_back(entry);
  if (!named.empty()) recordEdit(JournalEntry::libraryRemove(named));
  boost::shared_ptr<SongLibraryPlaylist> const library =
      boost::dynamic_pointer_cast<SongLibraryPlaylist>(libraryPlaylist());
  if (library && library->storedSongArray()) library->storedSongArray()->removeEntries(entries);
}

void GooglePlaySessionImpl::recordEdit(JournalEntry const& edit) {
  journal()->append(edit);
  queueSending();
}

void GooglePlaySessionImpl::queueSending() {
  boost::shared_ptr<GooglePlaySessionImpl> const session = self();
  _requestExecutor.addTask([session] { session->sendJournal(); });
}

void GooglePlaySessionImpl::nameRefusal(std::string const& what) {
  std::string text =
      "The music service did not take these changes, so they are not shown as made:";
  {
    boost::lock_guard<boost::mutex> lock(_editStateMutex);
    _editsNotTaken.push_back(what);
    // The latest few: a long run of refusals must not grow the note without end.
    if (_editsNotTaken.size() > 8) _editsNotTaken.erase(_editsNotTaken.begin());
    for (std::string const& line : _editsNotTaken) text += "\n" + line + ".";
  }
  noteEditsNotTaken(text);
}

void GooglePlaySessionImpl::scheduleRecovery() {
  if (_cancelled) return;
  boost::weak_ptr<GooglePlaySessionImpl> const weak = self();
  _retry.schedule([weak] {
    if (boost::shared_ptr<GooglePlaySessionImpl> const session = weak.lock())
      session->_requestExecutor.addTask([session] { session->recover(); });
  });
}

void GooglePlaySessionImpl::setRefreshing(bool refreshing) {
  {
    boost::lock_guard<boost::mutex> lock(_editStateMutex);
    _refreshing = refreshing;
  }
  publishBusy();
}

void GooglePlaySessionImpl::editUnderWay(int change) {
  {
    boost::lock_guard<boost::mutex> lock(_editStateMutex);
    _editsUnderWay += change;
  }
  publishBusy();
}

void GooglePlaySessionImpl::publishBusy() {
  // Under the lock, so that two changes cannot publish out of order.
  boost::lock_guard<boost::mutex> lock(_editStateMutex);
  bool const busy = _refreshing || _editsUnderWay > 0;
  if (busy != _busy.lastValue()) _busy.signal(busy);
}

void GooglePlaySessionImpl::addAllAccessToLibrary(
    std::vector<boost::shared_ptr<ISong>> const& songs) {
  std::vector<std::string> catalogueIds;
  for (auto const& song : songs)
    if (song && song->id().find('-') == std::string::npos) catalogueIds.push_back(song->id());
  if (catalogueIds.empty()) return;
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  _requestExecutor.addTask([session, catalogueIds, songs] {
    boost::shared_ptr<Json::Value> answer = session->addSongsToLocker(catalogueIds);
    if (answer->isNull()) {
      // It may still add them late: the library is fetched once it answers.
      session->_libraryOutOfStep = true;
      session->nameRefusal("adding " + std::to_string(catalogueIds.size()) +
                           (catalogueIds.size() == 1 ? " song" : " songs") + " to the library");
      session->scheduleRecovery();
      return;
    }
    std::vector<SongEntry> added = session->conceivedSongs(*answer, AnswerKind::LockerAdditions);
    boost::shared_ptr<SongLibraryPlaylist> library =
        boost::dynamic_pointer_cast<SongLibraryPlaylist>(session->libraryPlaylist());
    if (!library) return;
    boost::shared_ptr<ISongArray> librarySongs = library->songArray();
    std::vector<SongEntry> collected;
    for (SongEntry const& row : added) {
      if (!row.song()) continue;
      std::string const catalogueId = row.song()->id();
      boost::shared_ptr<ISong> found;
      for (auto const& song : songs) {
        if (song && song->id() == catalogueId) {
          found = song;
          break;
        }
      }
      if (!found) continue;
      SongEntry entry(found, session->isAllAccess() ? catalogueId : row.entryId());
      if (librarySongs && librarySongs->contains(entry)) continue;
      collected.push_back(entry);
    }
    if (!collected.empty()) library->appendEntries(collected);
  });
}

// The new playlist shows at once under a stand-in id, until the service
// names it; the same playlist asked for again while the first waits (the
// same name and songs) is refused with a word rather than made twice.
void GooglePlaySessionImpl::createUserPlaylist(std::vector<boost::shared_ptr<ISong>> const& songs,
                                               std::string const& name) {
  JournalEntry const edit = JournalEntry::playlistCreate(name, songs);
  for (JournalEntry const& waiting : journal()->entries()) {
    if (waiting.kind != JournalEntry::PlaylistCreate || waiting.text("name") != name ||
        waiting.texts("songIds") != edit.texts("songIds"))
      continue;
    notePlaylistBeingMade(creationKey(waiting), "The playlist \"" + name +
                                                    "\" is still being made: the music service "
                                                    "has not answered yet. No second one was made.");
    return;
  }
  boost::shared_ptr<GooglePlaySessionImpl> const session = self();
  std::string const standInId = edit.playlistId();
  Base::AttributeValues values;
  values.insert(std::make_pair("id", Base::AttributeValue(standInId)));
  boost::shared_ptr<Base::ManagedObject> const record =
      document()->insert(_playlistEntity, values, boost::weak_ptr<void const>(session));
  if (!record) {
    recordEdit(edit);  // no store: shown from the answer
    return;
  }
  boost::shared_ptr<ModifiablePlaylist> const playlist = ModifiablePlaylist::create(record, session);
  boost::shared_ptr<EditJournal> const journal = this->journal();
  // Into the table in the task that writes the journal, so that a fetch
  // finishing on this executor keeps it (its creation waits).
  _dataExecutor.addTaskAndWait([&] {
    journal->append(edit);
    WaitingPlaylistEdits(journal->entries())
        .place(standInId, playlist, session->_playlists, session->_deletedPlaylists);
  });
  queueSending();
  // Its name and songs are the waiting creation's.
  playlist->setServiceName(std::string());
  playlist->refreshView();
  playlistsChanged();
  // Only its name is offered on the main thread: it is in the table
  // already, and a deletion made before that runs must not bring it back.
  Base::MainExecutor::instance().addTask([session, playlist] {
    if (boost::shared_ptr<IApp> const owner = session->app()) owner->editPlaylistName(playlist);
  });
}

void GooglePlaySessionImpl::registerPlaylist(
    boost::shared_ptr<ModifiablePlaylist> const& playlist) {
  std::string const id = playlist->id();
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  _dataExecutor.addTaskAndWait([session, id, playlist] {
    // A playlist of that id already in the table stays: it is the one shown.
    WaitingPlaylistEdits(session->journal()->entries())
        .place(id, playlist, session->_playlists, session->_deletedPlaylists);
  });
  playlistsChanged();
}

// Busy while the service adds them: the songs show only with its answer.
std::vector<SongEntry> GooglePlaySessionImpl::addSongsToPlaylist(
    std::string const& playlistId, std::vector<boost::shared_ptr<ISong>> const& songs) {
  editUnderWay(1);
  struct Over {
    GooglePlaySessionImpl* session;
    ~Over() { session->editUnderWay(-1); }
  } const over{this};
  boost::shared_ptr<Json::Value> answer = addToPlaylist(playlistId, songIds(songs));
  if (!answer) return std::vector<SongEntry>();
  std::vector<SongEntry> entries =
      entriesForSongs(songs, conceivedSongs(*answer, AnswerKind::AddedEntries));
  if (entries.size() != songs.size()) return entries;
  boost::shared_ptr<GooglePlaySessionImpl> const session = self();
  _dataExecutor.addTaskAndWait([&] {
    auto const known = session->_playlists.find(playlistId);
    std::vector<SongEntry> present;
    if (known != session->_playlists.end() && known->second && known->second->songArray())
      present = known->second->songArray()->allEntries();
    entries = session->storeAddedEntries(playlistId, present, entries);
  });
  return entries;
}

std::vector<SongEntry> GooglePlaySessionImpl::storeAddedEntries(
    std::string const& playlistId, std::vector<SongEntry> const& present,
    std::vector<SongEntry> const& added) {
  std::unordered_set<std::string> seen;
  for (SongEntry const& entry : present)
    if (entry.song()) seen.insert(entry.song()->id());
  std::vector<SongEntry> stored;
  stored.reserve(added.size());
  for (SongEntry const& entry : added) {
    boost::shared_ptr<ISong> const song = entry.song();
    if (!song || song->id().empty()) {
      stored.push_back(entry);
      continue;
    }
    boost::shared_ptr<ModifiableSong> const copy = storeListSong(
        song->id(), entry.entryId(), song->stringForKey("matchedKey"), playlistId, seen);
    if (!copy) {
      stored.push_back(entry);
      continue;
    }
    for (char const* key : {"album", "albumArtist", "artist", "genre", "title", "artistId",
                            "albumId", "albumArtUrl"}) {
      std::string const value = song->stringForKey(key);
      if (!value.empty()) copy->loadString(key, value);
    }
    copy->loadString("playlistEntryId", entry.entryId());
    for (char const* key : LibrarySongRecord::kNumberKeys) {
      std::uint64_t const value = song->uintForKey(key);
      if (value != 0) copy->loadUint(key, value);
    }
    stored.push_back(SongEntry(copy, entry.entryId()));
  }
  return stored;
}

// The playlist leaves the window at once, kept aside until the service
// has deleted it; its record (and its songs' records) leave the store
// then. One the service refuses to delete comes back. One that is not in
// the table (deleted already) asks nothing.
void GooglePlaySessionImpl::removePlaylist(boost::shared_ptr<IPlaylist> const& playlist) {
  if (!playlist) return;
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  // The journal of the account the deletion was made in: a sign-out before
  // the task runs leaves the session with no account's journal, where the
  // deletion would be lost.
  boost::shared_ptr<EditJournal> const journal = this->journal();
  // Waited for: a quit right after the deletion writes the store with the
  // deletion in its journal.
  _dataExecutor.addTaskAndWait([session, playlist, journal] {
    // Its id read here: a new playlist takes the id the service gave in a
    // task of this executor.
    std::string const id = playlist->id();
    std::string const name = playlist->name();
    // Into the journal in the same task that takes it out of the table, so
    // that a fetch finishing on this executor sees one or the other.
    if (session->_playlists.count(id) > 0) {
      journal->append(JournalEntry::playlistDelete(id, name));
      WaitingPlaylistEdits(journal->entries())
          .arrange(session->_playlists, session->_deletedPlaylists);
      session->queueSending();
    }
    session->playlistsChanged();
  });
}

bool GooglePlaySessionImpl::moveEntries(std::string const& playlistId,
                                        std::vector<SongEntry> const& moved,
                                        SongEntry const& after, SongEntry const& before) {
  std::vector<std::string> movedSongIds, movedEntryIds;
  for (SongEntry const& entry : moved) {
    movedSongIds.push_back(entry.song() ? entry.song()->id() : std::string());
    movedEntryIds.push_back(entry.entryId());
  }
  return changePlaylistOrder(playlistId, movedSongIds, movedEntryIds, after.entryId(),
                             before.entryId());
}

// --- Server song lists -------------------------------------------------

std::vector<SongEntry> GooglePlaySessionImpl::sharedPlaylistSongs(std::string const& token) {
  boost::shared_ptr<Json::Value> answer = loadSharedPlaylist(token);
  return conceivedSongs(*answer, AnswerKind::SongList);
}

std::vector<SongEntry> GooglePlaySessionImpl::thumbsUpSongs() {
  boost::shared_ptr<Json::Value> answer = getEphemThumbsUp();
  return conceivedSongs(*answer, AnswerKind::SongList);
}

}  // namespace Tulk
