// The account's edits: fields of songs, catalogue songs added to the
// library, playlists created, filled, reordered, renamed and deleted, and
// the server song lists. Edits of what is already shown change the local
// objects first; edits that need ids from the service wait for its answer.
//
// No edit the service has not taken is shown as done, nor dropped without a
// word. Song fields (ratings, tags) wait in the store and are sent again
// until the service takes them. Playlist edits are undone in the window and
// named in a message; the stored records change only once the service has
// taken them. Once the service answers again after an edit it did not take
// (it may have applied a request that timed out), the playlists (and the
// library, after a removal from it) are fetched, so window and service
// agree.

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
#include "core/model/song_array.h"
#include "core/store/managed_object_origin.h"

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
  std::vector<SongEdit> edits;
  for (std::string const& id : songIds) edits.push_back(SongEdit{id, stringValues, numberValues});
  return _protocol->modifyEntries(PendingSongEdits::entries(edits));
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
  bool const taken = _protocol->deleteSong(entryIds, songIds, listId);
  if (!taken && listId == "all") _libraryOutOfStep = true;
  return taken;
}

// The caller (a playlist being renamed, usually on the main thread) has
// already written the name into the record. The request goes out on the
// edit executor: blocking the main thread here would deadlock against a
// due sign-in renewal, which waits for the main thread. The "Playlists"
// category is ordered by name, so it is published again in the new order.
// A name the service does not take goes back to the one before.
void GooglePlaySessionImpl::renamePlaylist(std::string const& name,
                                           std::string const& playlistId,
                                           std::string const& previousName) {
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  executor().addTask([session, name, playlistId, previousName] {
    if (session->_protocol->editPlaylist(name, playlistId)) return;
    std::cout << "error modifying playlist name" << std::endl;
    boost::shared_ptr<IPlaylist> playlist;
    session->_dataExecutor.addTaskAndWait([&] {
      auto const found = session->_playlists.find(playlistId);
      if (found != session->_playlists.end()) playlist = found->second;
    });
    // A newer name given meanwhile is that edit's own business.
    auto const own = boost::dynamic_pointer_cast<ModifiablePlaylist>(playlist);
    if (own && own->name() == name) own->setStoredName(previousName);
    session->playlistsChanged();
    session->reportEditNotTaken("error modifying playlist name: \"" + previousName +
                                "\" keeps its name, not \"" + name + "\"");
  });
  playlistsChanged();
}

// --- Session edits -----------------------------------------------------

// The songs already hold the values (and the store with them); the edit
// waits in the store until the service has taken it.
void GooglePlaySessionImpl::modifySongs(
    std::vector<std::string> const& songIds,
    std::map<std::string, std::string> const& stringValues,
    std::map<std::string, unsigned long long> const& numberValues) {
  for (std::string const& id : songIds)
    _pendingSongEdits.add(SongEdit{id, stringValues, numberValues});
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  bool const none = songIds.empty();
  _requestExecutor.addTask([session, none] { session->sendPendingSongEdits(none); });
}

bool GooglePlaySessionImpl::sendPendingSongEdits(bool sendEmpty) {
  std::vector<SongEdit> const edits = _pendingSongEdits.all();
  if (edits.empty() && !sendEmpty) return true;
  if (!_protocol->modifyEntries(PendingSongEdits::entries(edits))) {
    if (!_songEditsWaitingShown.exchange(true)) noteSongEditsWaiting(true);
    scheduleRecovery();
    return false;
  }
  _pendingSongEdits.taken(edits);
  if (_songEditsWaitingShown.exchange(false)) noteSongEditsWaiting(false);
  return true;
}

void GooglePlaySessionImpl::reportEditNotTaken(std::string const& what) {
  _playlistsOutOfStep = true;
  std::string text =
      "The music service did not take these changes, so they are not shown as made "
      "(Tulk checks again once it answers):";
  {
    boost::lock_guard<boost::mutex> lock(_editStateMutex);
    _editsNotTaken.push_back(what);
    // The latest few: a long outage must not grow the message without end.
    if (_editsNotTaken.size() > 8) _editsNotTaken.erase(_editsNotTaken.begin());
    for (std::string const& line : _editsNotTaken) text += "\n" + line + ".";
  }
  noteEditsNotTaken(text);
  scheduleRecovery();
}

void GooglePlaySessionImpl::scheduleRecovery() {
  if (_cancelled) return;
  boost::weak_ptr<GooglePlaySessionImpl> const weak = self();
  _retry.schedule([weak] {
    if (boost::shared_ptr<GooglePlaySessionImpl> const session = weak.lock())
      session->_requestExecutor.addTask([session] { session->recover(); });
  });
}

void GooglePlaySessionImpl::recover() {
  if (_cancelled || !_document->isOpen()) return;
  if (!sendPendingSongEdits()) return;  // scheduled again
  // The playlists first: a fetch that fails says the service is still
  // away, without the library's failure message.
  bool const playlists = _playlistsOutOfStep.exchange(false);
  if (playlists || _libraryOutOfStep) {
    if (!fetchPlaylists())
      _playlistsOutOfStep = true;
    else if (_libraryOutOfStep)
      refreshSync();
  }
  if (_libraryOutOfStep || _playlistsOutOfStep)
    scheduleRecovery();
  else
    _retry.succeeded();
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
      session->reportEditNotTaken("error adding " + std::to_string(catalogueIds.size()) +
                                  (catalogueIds.size() == 1 ? " song" : " songs") +
                                  " to the library");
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

// The new playlist shows once the service has named it; until then the
// session is busy (the window's progress), and the same playlist asked for
// again meanwhile (the same name and songs) is refused with a word rather
// than made twice.
void GooglePlaySessionImpl::createUserPlaylist(std::vector<boost::shared_ptr<ISong>> const& songs,
                                               std::string const& name) {
  std::string key = name;
  for (std::string const& id : songIds(songs)) key += "\n" + id;
  {
    boost::unique_lock<boost::mutex> lock(_editStateMutex);
    if (!_creating.insert(key).second) {
      lock.unlock();
      notePlaylistBeingMade(key, "The playlist \"" + name +
                                     "\" is still being made: the music service has not "
                                     "answered yet. No second one was made.");
      return;
    }
  }
  editUnderWay(1);
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  _requestExecutor.addTask([session, songs, name, key] {
    auto const over = [&session, &key](bool shown) {
      {
        boost::lock_guard<boost::mutex> lock(session->_editStateMutex);
        session->_creating.erase(key);
      }
      session->notePlaylistBeingMade(key, std::string());
      if (!shown) session->editUnderWay(-1);
    };
    boost::shared_ptr<Json::Value> answer = session->createPlaylist(songIds(songs), name);
    boost::weak_ptr<GooglePlaySession> weak = session;
    std::unique_ptr<IConceiver> conceiver(
        session->_conceiverFactory->conceiver(*answer, weak, AnswerKind::CreatedPlaylist));
    boost::optional<std::string> id = conceiver->createdPlaylistId();
    if (!id || id->empty()) {
      over(false);
      // A request that timed out may still make it: the fetch once the
      // service answers shows it then.
      session->reportEditNotTaken("error creating playlist \"" + name + "\"");
      return;
    }
    Base::AttributeValues values;
    values.insert(std::make_pair("id", Base::AttributeValue(*id)));
    boost::shared_ptr<Base::ManagedObject> record = session->_document->insert(
        session->_playlistEntity, values, boost::weak_ptr<void const>(session));
    if (!record) {
      over(false);
      return;
    }
    boost::shared_ptr<ModifiablePlaylist> playlist = ModifiablePlaylist::create(record, session);
    playlist->setStoredName(name);
    std::vector<SongEntry> entries = entriesForSongs(songs, conceiver->songs());
    // A short answer: the record stays and the next playlist fetch shows it.
    if (entries.size() != songs.size()) {
      over(false);
      session->_playlistsOutOfStep = true;
      session->scheduleRecovery();
      return;
    }
    std::string const playlistId = *id;
    session->_dataExecutor.addTaskAndWait([&] {
      entries = session->storeAddedEntries(playlistId, std::vector<SongEntry>(), entries);
    });
    playlist->appendEntries(entries);
    over(true);
    Base::MainExecutor::instance().addTask([session, playlist] {
      session->registerPlaylist(playlist);
      session->editUnderWay(-1);
    });
  });
}

void GooglePlaySessionImpl::registerPlaylist(
    boost::shared_ptr<ModifiablePlaylist> const& playlist) {
  std::string const id = playlist->id();
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  boost::shared_ptr<IPlaylist> shown = playlist;
  _dataExecutor.addTaskAndWait([session, id, playlist, &shown] {
    // A playlist of that id already in the table stays: it is the one shown.
    shown = session->_playlists.insert(std::make_pair(id, playlist)).first->second;
  });
  if (boost::shared_ptr<IApp> owner = app()) owner->editPlaylistName(shown);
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

// The playlist leaves the window at once; its record (and its songs'
// records) leave the store once the service has deleted it, even while the
// playlist object is still held (the current playlist, a view). One the
// service does not delete comes back.
void GooglePlaySessionImpl::removePlaylist(boost::shared_ptr<IPlaylist> const& playlist) {
  if (!playlist) return;
  std::string const id = playlist->id();
  std::string const name = playlist->name();
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  _dataExecutor.addTask([session, id, name, playlist] {
    if (session->_playlists.erase(id) > 0) {
      session->_requestExecutor.addTask([session, id, name, playlist] {
        if (session->deletePlaylist(id)) {
          auto const stored = boost::dynamic_pointer_cast<StoredPlaylist>(playlist);
          if (stored && stored->record() && stored->record()->origin())
            stored->record()->origin()->removeFromStore();
          return;
        }
        session->_dataExecutor.addTaskAndWait(
            [&] { session->_playlists.insert(std::make_pair(id, playlist)); });
        session->playlistsChanged();
        session->reportEditNotTaken("error deleting playlist \"" + name + "\": shown again");
      });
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
