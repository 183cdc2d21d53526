// The account's radio stations: the station list of every refresh, new
// stations from a song, its artist or its album, deletions, and the feed
// batches that the stations' song lists ask for.

#include <memory>

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "core/googleplay/google_music_protocol.h"
#include "core/googleplay/google_play_radio.h"
#include "core/googleplay/google_play_session_impl.h"
#include "core/model/song_array.h"
#include "core/model/stored_song_array.h"

namespace Tulk {

namespace {

// The type that reloadRadios, createRadio and removeRadio all pass to categoryOfType; it must be
// the same in the three, or new and deleted stations would miss the list that a refresh fills.
int const kRadioCategory = 1;

}  // namespace

// loadRadios dereferences the result unchecked, so what comes back here must never be a null
// pointer.
boost::shared_ptr<Json::Value> GooglePlaySessionImpl::loadRadio() {
  return GoogleMusicProtocol::orNull(_protocol->loadRadio());
}

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::createStation(std::string const& seedId,
                                                                    std::string const& name,
                                                                    int seedType) {
  return GoogleMusicProtocol::orNull(_protocol->createStation(seedId, name, seedType));
}

void GooglePlaySessionImpl::deleteStation(std::string const& stationId) {
  _protocol->deleteStation(stationId);
}

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::fetchRadioFeed(
    std::string const& stationId) {
  return GoogleMusicProtocol::orNull(_protocol->fetchRadioFeed(stationId));
}

std::vector<SongEntry> GooglePlaySessionImpl::radioSongs(std::string const& stationId) {
  boost::shared_ptr<Json::Value> answer = fetchRadioFeed(stationId);
  return conceivedSongs(*answer, AnswerKind::SongList);
}

// Builds the list without touching the category, so the request runs with no lock taken here;
// reloadRadios puts the result in place.
std::vector<boost::shared_ptr<IPlaylist>> GooglePlaySessionImpl::loadRadios() {
  boost::shared_ptr<Json::Value> answer = loadRadio();
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  // None and an empty list differ: with none the conceiver keeps every station, with an empty list
  // it leaves out each one seeded by a library song.
  boost::optional<std::vector<std::string>> libraryIds;
  if (boost::shared_ptr<StoredSongArray> library = librarySongs()) {
    std::vector<std::string> ids;
    for (SongEntry const& entry : library->allEntries()) ids.push_back(entry.entryId());
    libraryIds = ids;
  }
  boost::weak_ptr<GooglePlaySession> weak = session;
  std::unique_ptr<IConceiver> conceiver(
      _conceiverFactory->conceiver(*answer, weak, AnswerKind::StationList));
  std::vector<boost::shared_ptr<IPlaylist>> stations;
  // Added before the answer's stations, so it comes first and is there even when the answer names
  // none.
  stations.push_back(GooglePlayRadio::create("I'm Feeling Lucky", std::string(), weak));
  for (StationRecord const& record : conceiver->stations(libraryIds))
    stations.push_back(GooglePlayRadio::create(record.name, record.stationId, weak));
  return stations;
}

void GooglePlaySessionImpl::reloadRadios() {
  std::vector<boost::shared_ptr<IPlaylist>> stations = loadRadios();
  {
    // Taken only after loadRadios has its answer, so that other users of the mutex do not wait for
    // the service.
    boost::lock_guard<boost::recursive_mutex> lock(_mutex);
    boost::optional<PlaylistCategory&> category = PlaylistSession::categoryOfType(kRadioCategory);
    if (category) category->playlists() = stations;
  }
  _categoriesChanged.signal();
}

// A kind other than "artist" or "album" makes a song station. Returns null, with the category
// unchanged, for a null song or an answer without a station id.
boost::shared_ptr<IPlaylist> GooglePlaySessionImpl::createRadio(
    boost::shared_ptr<ISong> const& song, std::string const& kind) {
  if (!song) return boost::shared_ptr<IPlaylist>();
  std::string seedId, name;
  int seedType;
  if (kind == "artist") {
    seedId = song->stringForKey("artistId");
    name = song->stringForKey("artist");
    seedType = 3;
  } else if (kind == "album") {
    seedId = song->stringForKey("albumId");
    name = song->stringForKey("album");
    seedType = 2;
  } else {
    seedId = song->id();
    name = song->stringForKey("title");
    // The song's id decides between two seed types: "abc" has no hyphen and gives 1, "ab-c" gives
    // 0.
    seedType = seedId.find('-') == std::string::npos ? 1 : 0;
  }
  boost::shared_ptr<Json::Value> answer = createStation(seedId, name, seedType);
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  boost::weak_ptr<GooglePlaySession> weak = session;
  // The factory hands over a raw pointer; the unique_ptr deletes it on the early return below too.
  std::unique_ptr<IConceiver> conceiver(
      _conceiverFactory->conceiver(*answer, weak, AnswerKind::CreatedStation));
  boost::optional<std::string> stationId = conceiver->createdStationId();
  if (!stationId) return boost::shared_ptr<IPlaylist>();
  // The name is the seed's own, not one from the answer; the next reloadRadios replaces it with
  // the name in the station list.
  boost::shared_ptr<GooglePlayRadio> station = GooglePlayRadio::create(name, *stationId, weak);
  {
    boost::lock_guard<boost::recursive_mutex> lock(_mutex);
    boost::optional<PlaylistCategory&> category = PlaylistSession::categoryOfType(kRadioCategory);
    // Without a radio category the station is still made and returned, only not listed.
    if (category) category->playlists().push_back(station);
  }
  playlistsChanged();
  return station;
}

void GooglePlaySessionImpl::removeRadio(GooglePlayRadio const& station) {
  // Copied before the erase below, which may drop the last pointer to the station that the
  // argument refers to; the posted task needs the id later still.
  std::string const stationId = station.stationId();
  {
    boost::lock_guard<boost::recursive_mutex> lock(_mutex);
    boost::optional<PlaylistCategory&> category = PlaylistSession::categoryOfType(kRadioCategory);
    if (category) {
      auto& stations = category->playlists();
      for (auto it = stations.begin(); it != stations.end(); ++it) {
        // Matches by id, as the argument is a plain reference and not the list's pointer. The
        // erase invalidates the iterator, so the loop must end right after it.
        if (*it && (*it)->id() == stationId) {
          stations.erase(it);
          break;
        }
      }
    }
  }
  boost::shared_ptr<GooglePlaySessionImpl> session = self();
  // The request runs on the executor, after the station has left the list; the captured pointer
  // keeps the session alive until then.
  _requestExecutor.addTask([session, stationId] { session->deleteStation(stationId); });
  playlistsChanged();
}

}  // namespace Tulk
