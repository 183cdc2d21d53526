// The account's edits: fields of songs, catalogue songs added to the
// library, playlists created, filled, reordered, renamed and deleted, and
// the server song lists. Edits of what is already shown change the local
// objects first; edits that need ids from the service wait for its answer.
// Nothing is rolled back: the next refresh brings both sides together.

#include <memory>
#include <unordered_set>

#include <boost/make_shared.hpp>

#include "core/contracts/i_app.h"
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

void GooglePlaySessionImpl::deletePlaylist(std::string const& playlistId) {
  _protocol->deletePlaylist(playlistId);
}

void GooglePlaySessionImpl::modifyEntries(
    std::vector<std::string> const& songIds,
    std::map<std::string, std::string> const& stringValues,
    std::map<std::string, unsigned long long> const& numberValues) {
  Json::Value entries(Json::arrayValue);
  for (std::string const& id : songIds) {
    Json::Value entry(Json::objectValue);
    entry["id"] = id;
    for (auto const& field : stringValues) entry[field.first] = field.second;
    for (auto const& field : numberValues)
      entry[field.first] = Json::Value(static_cast<Json::UInt64>(field.second));
    entries.append(entry);
  }
  _protocol->modifyEntries(entries);
}

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::addToPlaylist(
    std::string const& playlistId, std::vector<std::string> const& songIds) {
  return _protocol->addToPlaylist(songIds, playlistId);
}

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::createPlaylist(
    std::vector<std::string> const& songIds, std::string const& name) {
  return GoogleMusicProtocol::orNull(_protocol->createPlaylist(songIds, name));
}

void GooglePlaySessionImpl::changePlaylistOrder(std::string const& playlistId,
                                                std::vector<std::string> const& songIds,
                                                std::vector<std::string> const& entryIds,
                                                std::string const& afterEntryId,
                                                std::string const& beforeEntryId) {
  _protocol->changePlaylistOrder(playlistId, songIds, entryIds, beforeEntryId, afterEntryId);
}

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::loadSharedPlaylist(
    std::string const& token) {
  return GoogleMusicProtocol::orNull(_protocol->loadSharedPlaylist(token));
}

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::getEphemThumbsUp() {
  return GoogleMusicProtocol::orNull(_protocol->getEphemThumbsUp());
}

void GooglePlaySessionImpl::deleteSongs(std::vector<std::string> const& entryIds,
                                        std::vector<std::string> const& songIds,
                                        std::string const& listId) {
  _protocol->deleteSong(entryIds, songIds, listId);
}

// The caller (a playlist being renamed, usually on the main thread) has
// already written the name into the record. The request goes out on the
// edit executor: blocking the main thread here would deadlock against a
// due sign-in renewal, which waits for the main thread. The "Playlists"
// category is ordered by name, so it is published again in the new order.
void GooglePlaySessionImpl::renamePlaylist(std::string const& name,
                                           std::string const& playlistId) {
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  executor().addTask(
      [session, name, playlistId] { session->_protocol->editPlaylist(name, playlistId); });
  playlistsChanged();
}

// --- Session edits -----------------------------------------------------

void GooglePlaySessionImpl::modifySongs(
    std::vector<std::string> const& songIds,
    std::map<std::string, std::string> const& stringValues,
    std::map<std::string, unsigned long long> const& numberValues) {
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  _requestExecutor.addTask([session, songIds, stringValues, numberValues] {
    session->modifyEntries(songIds, stringValues, numberValues);
  });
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

void GooglePlaySessionImpl::createUserPlaylist(std::vector<boost::shared_ptr<ISong>> const& songs,
                                               std::string const& name) {
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  _requestExecutor.addTask([session, songs, name] {
    boost::shared_ptr<Json::Value> answer = session->createPlaylist(songIds(songs), name);
    boost::weak_ptr<GooglePlaySession> weak = session;
    std::unique_ptr<IConceiver> conceiver(
        session->_conceiverFactory->conceiver(*answer, weak, AnswerKind::CreatedPlaylist));
    boost::optional<std::string> id = conceiver->createdPlaylistId();
    if (!id || id->empty()) return;
    Base::AttributeValues values;
    values.insert(std::make_pair("id", Base::AttributeValue(*id)));
    boost::shared_ptr<Base::ManagedObject> record = session->_document->insert(
        session->_playlistEntity, values, boost::weak_ptr<void const>(session));
    if (!record) return;
    boost::shared_ptr<ModifiablePlaylist> playlist = ModifiablePlaylist::create(record, session);
    playlist->setStoredName(name);
    std::vector<SongEntry> entries = entriesForSongs(songs, conceiver->songs());
    // A short answer: the record stays and the next playlist fetch shows it.
    if (entries.size() != songs.size()) return;
    std::string const playlistId = *id;
    session->_dataExecutor.addTaskAndWait([&] {
      entries = session->storeAddedEntries(playlistId, std::vector<SongEntry>(), entries);
    });
    playlist->appendEntries(entries);
    Base::MainExecutor::instance().addTask(
        [session, playlist] { session->registerPlaylist(playlist); });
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

std::vector<SongEntry> GooglePlaySessionImpl::addSongsToPlaylist(
    std::string const& playlistId, std::vector<boost::shared_ptr<ISong>> const& songs) {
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

void GooglePlaySessionImpl::removePlaylist(boost::shared_ptr<IPlaylist> const& playlist) {
  if (!playlist) return;
  std::string const id = playlist->id();
  // Its record (and its songs' records) leave the store now, even while
  // the playlist object is still held (the current playlist, a view).
  if (auto const stored = boost::dynamic_pointer_cast<StoredPlaylist>(playlist)) {
    if (stored->record() && stored->record()->origin()) stored->record()->origin()->removeFromStore();
  }
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  _dataExecutor.addTask([session, id] {
    if (session->_playlists.erase(id) > 0)
      session->_requestExecutor.addTask([session, id] { session->deletePlaylist(id); });
    session->playlistsChanged();
  });
}

void GooglePlaySessionImpl::moveEntries(std::string const& playlistId,
                                        std::vector<SongEntry> const& moved,
                                        SongEntry const& after, SongEntry const& before) {
  std::vector<std::string> movedSongIds, movedEntryIds;
  for (SongEntry const& entry : moved) {
    movedSongIds.push_back(entry.song() ? entry.song()->id() : std::string());
    movedEntryIds.push_back(entry.entryId());
  }
  changePlaylistOrder(playlistId, movedSongIds, movedEntryIds, after.entryId(),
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
