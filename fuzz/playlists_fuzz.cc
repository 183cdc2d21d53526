// Feeds arbitrary text, as the service's "loadplaylist" answer body, through
// the connection's answer reader (in the method's format) and the playlist
// rows' reader (each row's song objects included), as the playlists' fetch
// reads it.
// None may crash, hang or touch memory it does not own.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/googleplay/google_music_connection.h"
#include "core/googleplay/playlist_row.h"
#include "core/googleplay/service_answer.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const text(reinterpret_cast<char const*>(data), size);
  boost::shared_ptr<Json::Value> const answer = Tulk::readServiceAnswer(
      text, Tulk::GoogleMusicConnection::isJsArrayMethod("loadplaylist"));
  if (!answer) return 0;
  boost::optional<std::vector<Tulk::PlaylistRow>> const rows = Tulk::readPlaylistRows(*answer);
  if (!rows) return 0;
  volatile std::size_t sum = 0;
  for (Tulk::PlaylistRow const& row : *rows) {
    sum = sum + static_cast<std::size_t>(row.type) + row.id.size() + row.token.size() +
          row.title.size();
    for (Tulk::LibrarySongRecord const& song : row.songs)
      sum = sum + song.entryId().size() + song.texts.size() + song.numbers.size();
  }
  return 0;
}
