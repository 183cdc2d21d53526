// MusicService's state kept between runs: savedState and restoreState.
#include "standin/standin_music_service.h"

#include <cstdint>
#include <limits>

#include <boost/optional.hpp>

#include "core/base/json_read.h"

namespace Standin {

namespace {

// The member names must match those songFrom reads: a name changed on one side alone makes that
// field come back as its fallback, without an error.
Json::Value songValue(ServiceSong const& song) {
  Json::Value value(Json::objectValue);
  value["id"] = song.id;
  value["title"] = song.title;
  value["artist"] = song.artist;
  value["album"] = song.album;
  value["albumArtist"] = song.albumArtist;
  value["genre"] = song.genre;
  value["artUrl"] = song.artUrl;
  value["matchedKey"] = song.matchedKey;
  value["albumId"] = song.albumId;
  value["artistId"] = song.artistId;
  value["durationMillis"] = song.durationMillis;
  value["track"] = song.track;
  value["disc"] = song.disc;
  value["year"] = song.year;
  value["rating"] = song.rating;
  value["otherFields"] = song.otherFields;
  return value;
}

// Fields of another type read as absent: a state file edited by hand or
// cut short must not stop the demo's service.
std::string textOf(Json::Value const& value, char const* name) {
  return Base::jsonString(Base::jsonMember(value, name)).value_or(std::string());
}

// A number too large for unsigned becomes 0 instead of being cut down: with 32 bits, a plain cast
// would turn 4294967297 into a believable 1.
unsigned countOf(Json::Value const& value, char const* name) {
  boost::optional<std::uint64_t> const number = Base::jsonUint64(Base::jsonMember(value, name));
  return number && *number <= std::numeric_limits<unsigned>::max() ? static_cast<unsigned>(*number) : 0;
}

// Builds a song from whatever fields are usable, so a damaged entry still gives a song, with empty
// texts and zero counts in the gaps.
ServiceSong songFrom(Json::Value const& value) {
  ServiceSong song;
  song.id = textOf(value, "id");
  song.title = textOf(value, "title");
  song.artist = textOf(value, "artist");
  song.album = textOf(value, "album");
  song.albumArtist = textOf(value, "albumArtist");
  song.genre = textOf(value, "genre");
  song.artUrl = textOf(value, "artUrl");
  song.matchedKey = textOf(value, "matchedKey");
  song.albumId = textOf(value, "albumId");
  song.artistId = textOf(value, "artistId");
  song.durationMillis = countOf(value, "durationMillis");
  song.track = countOf(value, "track");
  song.disc = countOf(value, "disc");
  song.year = countOf(value, "year");
  // Falls back to -1 and not to 0, so a missing rating stays distinct from a stored 0, which
  // makeDemoAccount gives most songs.
  song.rating = Base::jsonInt(Base::jsonMember(value, "rating")).value_or(-1);
  Json::Value const& otherFields = Base::jsonMember(value, "otherFields");
  // Anything but an object is ignored, since code such as makeDemoAccount sets members on this
  // value by name.
  if (otherFields.isObject()) song.otherFields = otherFields;
  return song;
}

Json::Value textList(std::vector<std::string> const& texts) {
  Json::Value list(Json::arrayValue);
  for (std::string const& text : texts) list.append(text);
  return list;
}

// Entries that are not strings are dropped and the rest keep their order; a value that is not a
// list gives no texts.
std::vector<std::string> textsFrom(Json::Value const& list) {
  std::vector<std::string> texts;
  if (!list.isArray()) return texts;
  for (Json::Value const& text : list)
    if (text.isString()) texts.push_back(text.asString());
  return texts;
}

}  // namespace

// Takes one consistent snapshot under the lock. It covers the sign-ins, the id counter and the
// live library and playlists, that is, those of the chosen account. Catalogue, thumbs-up list,
// stations and clips are not included, so they have to be set up again in each run. A new field
// belongs here and in restoreState; main also notices changes by comparing this output, so a field
// left out triggers no write.
Json::Value MusicService::savedState() const {
  std::lock_guard<std::mutex> lock(_mutex);
  Json::Value state(Json::objectValue);
  state["signIns"] = textList(std::vector<std::string>(_signIns.begin(), _signIns.end()));
  state["nextId"] = _nextId;
  Json::Value library(Json::arrayValue);
  for (ServiceSong const& song : _library) library.append(songValue(song));
  state["library"] = library;
  Json::Value playlists(Json::arrayValue);
  for (ServicePlaylist const& playlist : _playlists) {
    Json::Value value(Json::objectValue);
    value["id"] = playlist.id;
    value["name"] = playlist.name;
    value["entries"] = textList(playlist.entries);
    value["songIds"] = textList(playlist.songIds);
    value["followed"] = playlist.followed;
    value["token"] = playlist.token;
    playlists.append(value);
  }
  state["playlists"] = playlists;
  return state;
}

// Sign-ins are added to those present, while library and playlists replace the current ones. Each
// part is restored independently, so one that is absent or of the wrong type does not hold back
// the others. A state that is not an object changes nothing.
void MusicService::restoreState(Json::Value const& state) {
  if (!state.isObject()) return;
  std::lock_guard<std::mutex> lock(_mutex);
  for (std::string const& sid : textsFrom(Base::jsonMember(state, "signIns"))) _signIns.insert(sid);
  boost::optional<int> const nextId = Base::jsonInt(Base::jsonMember(state, "nextId"));
  // The counter only moves forward, so numbers already used in this run are not handed out again:
  // with 12 now, a saved 40 gives 40 and a saved 5 leaves 12.
  if (nextId && *nextId > _nextId) _nextId = *nextId;
  Json::Value const& library = Base::jsonMember(state, "library");
  if (library.isArray()) {
    // Cleared only once the saved value is known to be an array. A state without a library keeps
    // the songs set earlier, while an empty array, from an account whose songs were all deleted,
    // empties it.
    _library.clear();
    for (Json::Value const& song : library)
      if (song.isObject()) _library.push_back(songFrom(song));
  }
  Json::Value const& playlists = Base::jsonMember(state, "playlists");
  if (playlists.isArray()) {
    _playlists.clear();
    for (Json::Value const& value : playlists) {
      // An entry that is not an object is skipped, whereas an object with missing fields still
      // becomes a playlist with empty ones.
      if (!value.isObject()) continue;
      ServicePlaylist playlist;
      playlist.id = textOf(value, "id");
      playlist.name = textOf(value, "name");
      playlist.entries = textsFrom(Base::jsonMember(value, "entries"));
      playlist.songIds = textsFrom(Base::jsonMember(value, "songIds"));
      playlist.followed = Base::jsonBool(Base::jsonMember(value, "followed")).value_or(false);
      playlist.token = textOf(value, "token");
      _playlists.push_back(playlist);
    }
  }
}

}  // namespace Standin
