/*
 * Reads the rows of a playlist answer one at a time, skips those it cannot use and passes each
 * remaining song array to readLibrarySongs.
 */
#include "core/googleplay/playlist_row.h"

#include "core/base/json_read.h"

namespace Tulk {

namespace {

boost::optional<int> rowType(Json::Value const& type) {
  if (type.isNull()) return 0;
  if (!type.isIntegral()) return boost::none;
  return Base::jsonInt(type);
}

}  // namespace

boost::optional<std::vector<PlaylistRow>> readPlaylistRows(Json::Value const& answer) {
  Json::Value const& rows = Base::jsonMember(answer, "playlists");
  // None is kept apart from an empty list: an empty array says there are no playlists, while a
  // missing one says nothing.
  if (!rows.isArray()) return boost::none;
  std::vector<PlaylistRow> result;
  for (Json::Value const& row : rows) {
    if (!row.isObject()) continue;
    boost::optional<int> const type = rowType(Base::jsonMember(row, "type"));
    Json::Value const& songs = Base::jsonMember(row, "playlist");
    PlaylistRow read;
    read.id = Base::jsonText(Base::jsonMember(row, "playlistId"));
    // An empty song array passes, so a playlist without songs is still reported.
    if (!type || read.id.empty() || !songs.isArray()) continue;
    read.type = *type;
    read.token = Base::jsonText(Base::jsonMember(row, "token"));
    read.title = Base::jsonText(Base::jsonMember(row, "title"));
    read.songs = readLibrarySongs(songs);
    result.push_back(std::move(read));
  }
  return result;
}

}  // namespace Tulk
