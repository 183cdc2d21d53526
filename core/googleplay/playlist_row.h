// The playlists of the service's "loadplaylist" answer: an object whose
// "playlists" member holds one row object per playlist, with its "type"
// (5 for a shared playlist the account follows, anything else one of its
// own), "playlistId", "token", "title" and its songs in "playlist".
//
// A row that cannot be read is left out: one that is no object, has no
// id, no song array, or a "type" that is no integral number in the int
// range (missing or null reads as 0). Such a type cannot tell whether the
// playlist is the account's own, and taking a followed playlist for an own
// one would send edits for it. A "token" or "title" of another type than
// text reads as empty.
//
// Thread safety: a pure function of its argument; any thread.

#ifndef TULK_CORE_GOOGLEPLAY_PLAYLIST_ROW_H_
#define TULK_CORE_GOOGLEPLAY_PLAYLIST_ROW_H_

#include <json/value.h>

#include <string>
#include <vector>

#include <boost/optional.hpp>

#include "core/googleplay/library_song_record.h"

namespace Tulk {

struct PlaylistRow {
  static int const kFollowed = 5;

  int type = 0;
  std::string id;  // never empty
  std::string token;
  std::string title;
  std::vector<LibrarySongRecord> songs;
};

// The rows of the answer in its order; none when the answer is no object or
// its "playlists" is no array (an answer that says nothing about the
// playlists).
boost::optional<std::vector<PlaylistRow>> readPlaylistRows(Json::Value const& answer);

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_PLAYLIST_ROW_H_
