/*
 * Turns a JSON array of song objects into plain records in one pass. Members are fetched by name
 * and read as text or as a non-negative number, and one that cannot be read does not stop the
 * pass. An object yields a record only when it has an id, which later steps fall back on.
 */
#include "core/googleplay/library_song_record.h"

#include <cstring>

#include "core/base/json_read.h"

namespace Tulk {

namespace {

std::string text(Json::Value const& object, char const* member) {
  return Base::jsonText(Base::jsonMember(object, member));
}

// Only integral numbers: a fraction is no track number, and a negative one
// would turn into a huge unsigned value.
bool readNumber(Json::Value const& value, std::uint64_t* number) {
  if (!value.isIntegral()) return false;
  boost::optional<std::int64_t> const read = Base::jsonInt64(value);
  // A whole number beyond the signed 64-bit range passes the test above and is turned away here.
  if (!read || *read < 0) return false;
  *number = static_cast<std::uint64_t>(*read);
  return true;
}

}  // namespace

char const* const LibrarySongRecord::kNumberKeys[10] = {
    "creationDate", "lastPlayed", "playCount",   "disc", "track",
    "durationMillis", "totalDiscs", "totalTracks", "year", "rating"};

std::vector<LibrarySongRecord> readLibrarySongs(Json::Value const& songs) {
  std::vector<LibrarySongRecord> records;
  unsigned const count = Base::jsonArraySize(songs);
  records.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    Json::Value const& object = songs[i];
    if (!object.isObject()) continue;
    LibrarySongRecord record;
    record.id = text(object, "id");
    if (record.id.empty()) continue;
    Json::Value const& matched = Base::jsonMember(object, "matchedId");
    bool const readable = !matched.isArray() && !matched.isObject();
    // Only a missing, array or object member falls back to the id; a null one is read as empty
    // text and gives an empty key.
    record.matchedKey = object.isMember("matchedId") && readable ? Base::jsonText(matched)
                                                                 : record.id;
    if (record.matchedKey == "0") record.matchedKey.clear();
    record.playlistEntryId = text(object, "playlistEntryId");
    for (char const* key : {"album", "albumArtist", "artist", "genre", "title", "playlistEntryId"}) {
      std::string value = text(object, key);
      if (!value.empty()) record.texts.emplace_back(key, std::move(value));
    }
    // Both ids are added even when empty, unlike the texts in the loop above.
    record.texts.emplace_back("artistId", text(object, "artistMatchedId"));
    record.texts.emplace_back("albumId", text(object, "albumMatchedId"));
    std::string const art = text(object, "albumArtUrl");
    if (!art.empty()) record.texts.emplace_back("albumArtUrl", "http:" + art);
    for (char const* key : LibrarySongRecord::kNumberKeys) {
      std::uint64_t number;
      if (!readNumber(Base::jsonMember(object, key), &number)) continue;
      // The keys are plain pointers, so strcmp is needed to compare their characters rather than
      // their addresses.
      if (number == 0 && std::strcmp(key, "disc") == 0) number = 1;
      record.numbers.emplace_back(key, number);
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace Tulk
