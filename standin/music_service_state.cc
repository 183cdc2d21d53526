// MusicService's state kept between runs: savedState and restoreState.
#include "standin/standin_music_service.h"

namespace Standin {

namespace {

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
  return value;
}

ServiceSong songFrom(Json::Value const& value) {
  ServiceSong song;
  song.id = value["id"].asString();
  song.title = value["title"].asString();
  song.artist = value["artist"].asString();
  song.album = value["album"].asString();
  song.albumArtist = value["albumArtist"].asString();
  song.genre = value["genre"].asString();
  song.artUrl = value["artUrl"].asString();
  song.matchedKey = value["matchedKey"].asString();
  song.albumId = value["albumId"].asString();
  song.artistId = value["artistId"].asString();
  song.durationMillis = value["durationMillis"].asUInt();
  song.track = value["track"].asUInt();
  song.disc = value["disc"].asUInt();
  song.year = value["year"].asUInt();
  song.rating = value["rating"].isInt() ? value["rating"].asInt() : -1;
  return song;
}

Json::Value textList(std::vector<std::string> const& texts) {
  Json::Value list(Json::arrayValue);
  for (std::string const& text : texts) list.append(text);
  return list;
}

std::vector<std::string> textsFrom(Json::Value const& list) {
  std::vector<std::string> texts;
  if (!list.isArray()) return texts;
  for (Json::Value const& text : list)
    if (text.isString()) texts.push_back(text.asString());
  return texts;
}

}  // namespace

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

void MusicService::restoreState(Json::Value const& state) {
  if (!state.isObject()) return;
  std::lock_guard<std::mutex> lock(_mutex);
  for (std::string const& sid : textsFrom(state["signIns"])) _signIns.insert(sid);
  if (state["nextId"].isInt() && state["nextId"].asInt() > _nextId) _nextId = state["nextId"].asInt();
  if (state["library"].isArray()) {
    _library.clear();
    for (Json::Value const& song : state["library"])
      if (song.isObject()) _library.push_back(songFrom(song));
  }
  if (state["playlists"].isArray()) {
    _playlists.clear();
    for (Json::Value const& value : state["playlists"]) {
      if (!value.isObject()) continue;
      ServicePlaylist playlist;
      playlist.id = value["id"].asString();
      playlist.name = value["name"].asString();
      playlist.entries = textsFrom(value["entries"]);
      playlist.songIds = textsFrom(value["songIds"]);
      playlist.followed = value["followed"].asBool();
      playlist.token = value["token"].asString();
      _playlists.push_back(playlist);
    }
  }
}

}  // namespace Standin
