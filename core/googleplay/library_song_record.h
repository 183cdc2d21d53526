// One song object of the service's library pages ("loadalltracks") and
// playlist rows ("loadplaylist"), read into plain values before anything is
// stored: the reading decides what the service's object says, the session
// only files the result.
//
// Reading never fails, whatever the JSON holds. A member of another type
// than the one it stands for counts as missing: an array or object where a
// text stands, and anything but an integral number from 0 to 2^63 - 1
// where a number stands (no text, no fraction, nothing negative or beyond
// the 64-bit range). Texts are read as the service may send them: a string
// as it is, a number in decimal, a boolean as true or false, null as the
// empty text.
//
// Thread safety: pure functions of their arguments; any thread.

#ifndef TULK_CORE_GOOGLEPLAY_LIBRARY_SONG_RECORD_H_
#define TULK_CORE_GOOGLEPLAY_LIBRARY_SONG_RECORD_H_

#include <json/value.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tulk {

struct LibrarySongRecord {
  // "id"; never empty.
  std::string id;
  // "matchedId", the id when the member is missing, empty for "0".
  std::string matchedKey;
  // "playlistEntryId"; empty when there is none.
  std::string playlistEntryId;
  // The song attributes to write, in the order they are written, each under
  // its attribute name: the non-empty ones of "album", "albumArtist",
  // "artist", "genre", "title" and "playlistEntryId"; "artistId" and
  // "albumId" always (empty when missing); "albumArtUrl" ("http:" and the
  // member) when not empty.
  std::vector<std::pair<char const*, std::string>> texts;
  // The numbers that could be read, in the order of kNumberKeys; a "disc"
  // of 0 is 1.
  std::vector<std::pair<char const*, std::uint64_t>> numbers;

  // The numeric members a song object may hold.
  static char const* const kNumberKeys[10];

  // The entry id of the song in its list: the playlist entry id, or the
  // song id when it has none.
  std::string const& entryId() const {
    return playlistEntryId.empty() ? id : playlistEntryId;
  }
};

// The song objects of an array, in order. Elements that are no objects, and
// objects without an id, are left out; anything but an array gives none.
std::vector<LibrarySongRecord> readLibrarySongs(Json::Value const& songs);

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_LIBRARY_SONG_RECORD_H_
