/*
 * Turns one parsed JSON answer of the music service into songs, artists, albums, stations or new
 * ids by reading fixed positions in nested arrays. The kind given at construction mostly selects
 * the path, and the lengths of the levels on the way are tested, so a short answer gives an empty
 * result. For song records the work has two steps: songRecords() collects pointers to them, then
 * songs() drops the short ones and has songFromRecord() convert the rest. The pointers lead into
 * the answer held by the object, so they are good only while it lives unchanged.
 */
#include "core/googleplay/google_play_conceiver.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/base/json_read.h"
#include "core/googleplay/google_play_direct_song.h"

namespace Tulk {

namespace {

// A static null, so its address can be put in the list of songRecords() and outlive the call.
Json::Value const& nullValue() { return Json::Value::nullSingleton(); }

unsigned sizeOf(Json::Value const& value) { return Base::jsonSize(value); }

Json::Value const& at(Json::Value const& value, unsigned i) {
  return Base::jsonElement(value, i);
}

Json::Value const& member(Json::Value const& value, char const* name) {
  return Base::jsonMember(value, name);
}

unsigned arraySize(Json::Value const& value) { return Base::jsonArraySize(value); }

std::string text(Json::Value const& value) { return Base::jsonText(value); }

// The service sends null and booleans where a number may stand: null and
// false read as 0, true as 1; other numbers when they fit.
boost::optional<std::uint64_t> unsignedNumber(Json::Value const& value) {
  if (value.isNull()) return std::uint64_t(0);
  if (value.isBool()) return std::uint64_t(value.asBool() ? 1 : 0);
  return Base::jsonUint64(value);
}

boost::optional<std::int64_t> signedNumber(Json::Value const& value) {
  if (value.isNull()) return std::int64_t(0);
  if (value.isBool()) return std::int64_t(value.asBool() ? 1 : 0);
  return Base::jsonInt64(value);
}

// The id of something the service made: a string or number; none for an
// array or object (whose text would be empty), or an empty text, which
// would name nothing the service knows.
boost::optional<std::string> idText(Json::Value const& value) {
  std::string id = text(value);
  if (id.empty()) return boost::none;
  return id;
}

// A null still writes 0 here, whereas a value that unsignedNumber cannot convert leaves the key
// untouched.
void setNumber(ISong& song, char const* key, Json::Value const& value) {
  boost::optional<std::uint64_t> number = unsignedNumber(value);
  if (number) song.setUint(key, *number);
}

// The highest position read is 33, which is why songs() passes only records of at least 34
// elements.
boost::shared_ptr<ISong> songFromRecord(
    Json::Value const& record,
    boost::weak_ptr<GooglePlaySession> const& session) {
  boost::shared_ptr<GooglePlayDirectSong> song(
      new GooglePlayDirectSong(text(at(record, 0)), session));
  song->setString("title", text(at(record, 1)));
  // Only the scheme is put in front, so the record's text has to bring the two slashes itself.
  song->setString("albumArtUrl", "http:" + text(at(record, 2)));
  song->setString("artist", text(at(record, 3)));
  song->setString("album", text(at(record, 4)));
  // The text "0" stands for no key. Storing it would make unrelated songs look like the same one,
  // as songs are matched by this attribute.
  std::string const matchedKey = text(at(record, 28));
  if (matchedKey != "0") song->setString("matchedKey", matchedKey);
  song->setString("albumArtist", text(at(record, 5)));
  song->setString("albumId", text(at(record, 32)));
  song->setString("artistId", text(at(record, 33)));
  setNumber(*song, "durationMillis", at(record, 13));
  setNumber(*song, "track", at(record, 14));
  setNumber(*song, "disc", at(record, 16));
  setNumber(*song, "year", at(record, 18));
  // Read as signed so that a negative number reaches the range test and is dropped there: 0 to 5
  // are stored, while -1 or 6 leaves the rating unset.
  boost::optional<std::int64_t> rating = signedNumber(at(record, 23));
  if (rating && *rating >= 0 && *rating <= 5)
    song->setUint("rating", static_cast<std::uint64_t>(*rating));
  return song;
}

// Stores addresses, not copies: the list must outlive the records and must not change while they
// are in use.
void appendElements(Json::Value const& list,
                    std::vector<Json::Value const*>& records) {
  if (!list.isArray()) return;
  for (Json::Value const& element : list) records.push_back(&element);
}

}  // namespace

GooglePlayConceiver::GooglePlayConceiver(
    Json::Value const& answer, boost::weak_ptr<GooglePlaySession> const& session,
    int kind)
    : IConceiver(session), _answer(answer), _kind(kind), _session(session) {}

// With body as element 1 of the answer, the songs lie in body[0] for a song list or new station,
// in the last element of body[0][0] for an artist page, in body[0][0][6] for an album page, and at
// body[1][i][4][0] for station i of a station list.
std::vector<Json::Value const*> GooglePlayConceiver::songRecords() {
  std::vector<Json::Value const*> records;
  Json::Value const& body = at(_answer, 1);
  switch (_kind) {
    case AnswerKind::SongList:
    case AnswerKind::CreatedStation:
      if (sizeOf(body) > 0) appendElements(at(body, 0), records);
      break;
    case AnswerKind::ArtistPage: {
      Json::Value const& page = at(at(body, 0), 0);
      // The songs are the page's last element whatever its length, index 5 of 6 for example. The
      // test for a non-empty array also keeps the unsigned size() - 1 from wrapping round at 0.
      if (sizeOf(body) > 0 && sizeOf(at(body, 0)) > 0 && arraySize(page) > 0)
        appendElements(page[page.size() - 1], records);
      break;
    }
    case AnswerKind::AlbumPage:
      if (sizeOf(body) > 0 && sizeOf(at(body, 0)) > 0 &&
          sizeOf(at(at(body, 0), 0)) >= 7)
        appendElements(at(at(at(body, 0), 0), 6), records);
      break;
    case AnswerKind::StationList:
      if (sizeOf(body) >= 2) {
        Json::Value const& stations = at(body, 1);
        if (!stations.isArray()) break;
        for (Json::Value const& station : stations) {
          Json::Value const& songs = at(station, 4);
          // Each station adds exactly one pointer, its first song or null. Index 4 is read, hence
          // the minimum of 5 elements.
          records.push_back(sizeOf(station) < 5 || sizeOf(songs) == 0
                                ? &nullValue()
                                : &at(songs, 0));
        }
      }
      break;
    default:
      break;
  }
  return records;
}

std::vector<SongEntry> GooglePlayConceiver::songs() {
  std::vector<SongEntry> entries;
  if (sizeOf(_answer) < 2) return entries;

  if (_kind == AnswerKind::CreatedPlaylist || _kind == AnswerKind::AddedEntries) {
    // These answers carry no song data, so the song pointer is empty and the ids keep the order of
    // the answer.
    for (std::string const& entryId : entryIds())
      entries.push_back(SongEntry(boost::shared_ptr<ISong>(), entryId));
    return entries;
  }

  if (_kind == AnswerKind::LockerAdditions) {
    Json::Value const& body = at(_answer, 1);
    if (sizeOf(body) < 2 || !at(body, 1).isArray()) return entries;
    // A pair is entry id first, song id second: ["e", "s"] gives song "s" under entry id "e". The
    // song id doubles as the matchedKey.
    for (Json::Value const& pair : at(body, 1)) {
      if (arraySize(pair) < 2) continue;
      std::string const songId = text(at(pair, 1));
      boost::shared_ptr<ISong> song(new GooglePlayDirectSong(songId, _session));
      song->setString("matchedKey", songId);
      entries.push_back(SongEntry(song, text(at(pair, 0))));
    }
    return entries;
  }

  std::vector<Json::Value const*> const records = songRecords();
  entries.reserve(records.size());
  for (Json::Value const* record : records) {
    // Skipping shifts positions: if the second of three stations has no songs, the third station's
    // song comes second in the result.
    if (arraySize(*record) < 34) continue;
    entries.push_back(SongEntry(songFromRecord(*record, _session)));
  }
  return entries;
}

// Added entries are objects read by name, and an empty id among them is dropped; those of a
// created playlist are arrays with the id at index 2. Another kind gives an empty list.
std::vector<std::string> GooglePlayConceiver::entryIds() {
  std::vector<std::string> ids;
  if (_kind == AnswerKind::AddedEntries) {
    Json::Value const& added = member(_answer, "songIds");
    if (!added.isArray()) return ids;
    for (Json::Value const& element : added) {
      std::string const id = text(member(element, "playlistEntryId"));
      if (!id.empty()) ids.push_back(id);
    }
  } else if (_kind == AnswerKind::CreatedPlaylist) {
    Json::Value const& body = at(_answer, 1);
    if (sizeOf(_answer) < 2 || sizeOf(body) < 3 || !at(body, 2).isArray())
      return ids;
    for (Json::Value const& element : at(body, 2))
      if (arraySize(element) >= 3) ids.push_back(text(at(element, 2)));
  }
  return ids;
}

// The kind is not consulted: body[2] is read as artist records whatever the answer is, so the
// caller must know that it holds them.
std::vector<boost::shared_ptr<IArtist>> GooglePlayConceiver::artists() {
  std::vector<boost::shared_ptr<IArtist>> artists;
  Json::Value const& body = at(_answer, 1);
  if (sizeOf(_answer) < 2 || sizeOf(body) < 3) return artists;
  std::vector<Json::Value const*> records;
  appendElements(at(body, 2), records);
  for (Json::Value const* record : records)
    if (arraySize(*record) >= 2)
      artists.push_back(boost::shared_ptr<IArtist>(new Artist(text(at(*record, 1)))));
  return artists;
}

std::vector<boost::shared_ptr<IAlbum>> GooglePlayConceiver::albums() {
  std::vector<boost::shared_ptr<IAlbum>> albums;
  if (sizeOf(_answer) < 2) return albums;
  Json::Value const& body = at(_answer, 1);
  std::vector<Json::Value const*> records;
  switch (_kind) {
    case AnswerKind::SongList:
    case AnswerKind::AlbumPage:
      if (sizeOf(body) < 3) break;
      appendElements(at(body, 1), records);
      // Element 5 is a single album record, not a list of them, so its own address is added. The
      // length test in the loop below drops it if it is too short.
      if (sizeOf(body) >= 6) records.push_back(&at(body, 5));
      break;
    case AnswerKind::ArtistPage:
      if (sizeOf(body) > 0 && sizeOf(at(body, 0)) > 0 &&
          sizeOf(at(at(body, 0), 0)) >= 5)
        appendElements(at(at(at(body, 0), 0), 4), records);
      break;
    default:
      break;
  }
  for (Json::Value const* record : records)
    if (arraySize(*record) >= 8)
      albums.push_back(boost::shared_ptr<IAlbum>(new Album(text(at(*record, 7)))));
  return albums;
}

boost::optional<std::string> GooglePlayConceiver::createdStationId() {
  Json::Value const& body = at(_answer, 1);
  if (_kind != AnswerKind::CreatedStation || sizeOf(_answer) < 2 ||
      sizeOf(body) < 2)
    return boost::none;
  // The id comes second because body[0] holds the new station's songs; a created playlist has its
  // id at body[0] instead.
  return idText(at(body, 1));
}

boost::optional<std::string> GooglePlayConceiver::createdPlaylistId() {
  Json::Value const& body = at(_answer, 1);
  if (_kind != AnswerKind::CreatedPlaylist || sizeOf(_answer) < 2 ||
      sizeOf(body) < 2)
    return boost::none;
  return idText(at(body, 0));
}

// Without libraryEntryIds no station is dropped for its seed's id; with an empty list, each
// station seeded from the library is dropped.
std::vector<StationRecord> GooglePlayConceiver::stations(
    boost::optional<std::vector<std::string>> const& libraryEntryIds) {
  std::vector<StationRecord> stations;
  Json::Value const& body = at(_answer, 1);
  if (_kind != AnswerKind::StationList || sizeOf(_answer) < 2 ||
      sizeOf(body) < 2 || !at(body, 0).isArray())
    return stations;

  // One sort and a binary search per station rather than a scan of the
  // library for each.
  std::vector<std::string> sortedIds;
  if (libraryEntryIds) {
    // Sorted in a copy, since the caller's list is const and binary_search needs ascending order.
    sortedIds = *libraryEntryIds;
    std::sort(sortedIds.begin(), sortedIds.end());
  }

  Json::Value const& list = at(body, 0);
  stations.reserve(list.size());
  for (Json::Value const& station : list) {
    if (arraySize(station) < 7) continue;
    Json::Value const& seed = at(station, 6);
    if (sizeOf(seed) < 2) continue;
    boost::optional<std::int64_t> kind = signedNumber(at(seed, 0));
    // A seed kind that is no 32-bit number is no library seed.
    bool const librarySeed = kind && *kind == 0;
    // A seed [0, "x"] passes only if "x" is among the ids, while [3, "x"] passes without a search.
    // A null kind reads as 0 and so counts as a library seed.
    if (librarySeed && libraryEntryIds &&
        !std::binary_search(sortedIds.begin(), sortedIds.end(),
                            text(at(seed, 1))))
      continue;
    // The fields are filled by position, element 1 before element 0, so reordering the members of
    // StationRecord would swap them.
    stations.push_back(StationRecord{text(at(station, 1)), text(at(station, 0))});
  }
  return stations;
}

}  // namespace Tulk
