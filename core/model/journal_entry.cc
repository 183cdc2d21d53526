/*
 * Builds, describes and stores edits. A factory for each kind fills args with plain JSON values,
 * keeps the live songs or entries beside them where it was given some, and composes the sentence
 * shown to the user. The readers take values back out of args with type checks, so a new entry and
 * one read from the store are queried alike. The member names in args tie factories, readers and
 * already stored text together, so a name changed in one place breaks the others.
 */
#include "core/model/journal_entry.h"

#include "core/base/json_parser.h"
#include "core/base/json_read.h"
#include "core/base/random.h"
#include "core/model/song.h"

namespace Tulk {

namespace {

struct KindName {
  JournalEntry::Kind kind;
  char const* name;
};

// Both directions of the name lookup use this table. The names are written into stored entries, so
// changing one makes entries stored under it unreadable, and a new kind needs a row here before it
// can be read back.
KindName const kKindNames[] = {
    {JournalEntry::SongFields, "songFields"},
    {JournalEntry::LibraryRemove, "libraryRemove"},
    {JournalEntry::PlaylistCreate, "playlistCreate"},
    {JournalEntry::PlaylistRename, "playlistRename"},
    {JournalEntry::PlaylistAdd, "playlistAdd"},
    {JournalEntry::PlaylistRemove, "playlistRemove"},
    {JournalEntry::PlaylistMove, "playlistMove"},
    {JournalEntry::PlaylistDelete, "playlistDelete"},
};

Json::Value textList(std::vector<std::string> const& texts) {
  Json::Value list(Json::arrayValue);
  for (std::string const& text : texts) list.append(text);
  return list;
}

std::string songCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " song" : " songs");
}

// An empty pointer still adds an (empty) id, so the ids keep the length and order of the songs and
// line up with entry ids made for the same list.
std::vector<std::string> songIdsOf(std::vector<boost::shared_ptr<ISong>> const& songs) {
  std::vector<std::string> ids;
  for (auto const& song : songs) ids.push_back(song ? song->id() : std::string());
  return ids;
}

std::vector<std::string> songIdsOf(std::vector<SongEntry> const& entries) {
  std::vector<std::string> ids;
  for (SongEntry const& entry : entries)
    ids.push_back(entry.song() ? entry.song()->id() : std::string());
  return ids;
}

std::vector<std::string> entryIdsOf(std::vector<SongEntry> const& entries) {
  std::vector<std::string> ids;
  for (SongEntry const& entry : entries) ids.push_back(entry.entryId());
  return ids;
}

std::string quoted(std::string const& text) { return "\"" + text + "\""; }

char const kWaitingPrefix[] = "waiting-";

// One separate id for each added song: for three songs, the id at index 2 belongs to the song at
// index 2. The same song added twice therefore gets two distinct entries.
Json::Value waitingIds(std::size_t count) {
  Json::Value list(Json::arrayValue);
  for (std::size_t i = 0; i < count; ++i) list.append(JournalEntry::waitingId());
  return list;
}

}  // namespace

std::string JournalEntry::kindName(Kind kind) {
  for (KindName const& known : kKindNames)
    if (known.kind == kind) return known.name;
  return std::string();
}

boost::optional<JournalEntry::Kind> JournalEntry::kindNamed(std::string const& name) {
  for (KindName const& known : kKindNames)
    if (name == known.name) return known.kind;
  return boost::none;
}

std::string JournalEntry::waitingId() {
  // Kept across restarts in the journal: random, so that no two runs give
  // one id twice.
  return kWaitingPrefix + randomAlphanumeric(20);
}

bool JournalEntry::isWaitingId(std::string const& id) {
  // sizeof counts the terminating zero, so 9 - 1 compares the 8 characters of the prefix. An id
  // shorter than that compares unequal instead of reading past its end.
  return id.compare(0, sizeof kWaitingPrefix - 1, kWaitingPrefix) == 0;
}

bool JournalEntry::answered() const {
  return Base::jsonBool(Base::jsonMember(args, "answered")).value_or(false);
}

std::map<std::string, std::string> JournalEntry::givenIds() const { return textsByKey("given"); }

// The answer is kept inside args, so storedText carries it across a restart without a member of
// its own. A second call replaces the earlier ids as a whole and does not merge them.
void JournalEntry::markAnswered(std::map<std::string, std::string> const& given) {
  args["answered"] = true;
  Json::Value ids(Json::objectValue);
  for (auto const& id : given) ids[id.first] = id.second;
  args["given"] = ids;
}

// playlistId() relies on this list: a playlist kind left out of it would answer an empty id even
// with "playlistId" in its args.
bool JournalEntry::isPlaylistEdit() const {
  return kind == PlaylistCreate || kind == PlaylistRename || kind == PlaylistAdd ||
         kind == PlaylistRemove || kind == PlaylistMove || kind == PlaylistDelete;
}

std::string JournalEntry::playlistId() const {
  return isPlaylistEdit() ? text("playlistId") : std::string();
}

// Skipped elements close the gap: a list holding "a", 3, "b" gives two texts, with "b" at index 1.
// Positions match those of a parallel list only while every element is text.
std::vector<std::string> JournalEntry::texts(char const* member) const {
  std::vector<std::string> result;
  Json::Value const& list = Base::jsonMember(args, member);
  if (!list.isArray()) return result;
  for (Json::Value const& element : list)
    if (boost::optional<std::string> value = Base::jsonString(element)) result.push_back(*value);
  return result;
}

// An absent member, one that is not text and an empty text all read as empty, so a caller cannot
// tell them apart here.
std::string JournalEntry::text(char const* member) const {
  return Base::jsonString(Base::jsonMember(args, member)).value_or(std::string());
}

std::map<std::string, std::string> JournalEntry::strings() const { return textsByKey("strings"); }

// Reads both the "strings" of a field edit and the "given" ids of an answer, which have the same
// shape: an object whose values are text.
std::map<std::string, std::string> JournalEntry::textsByKey(char const* member) const {
  std::map<std::string, std::string> result;
  Json::Value const& values = Base::jsonMember(args, member);
  if (!values.isObject()) return result;
  for (std::string const& key : values.getMemberNames())
    if (boost::optional<std::string> value = Base::jsonString(Base::jsonMember(values, key)))
      result[key] = *value;
  return result;
}

std::map<std::string, unsigned long long> JournalEntry::numbers() const {
  std::map<std::string, unsigned long long> result;
  Json::Value const& values = Base::jsonMember(args, "numbers");
  if (!values.isObject()) return result;
  for (std::string const& key : values.getMemberNames())
    if (boost::optional<std::uint64_t> value = Base::jsonUint64(Base::jsonMember(values, key)))
      result[key] = *value;
  return result;
}

JournalEntry JournalEntry::songFields(std::vector<std::string> const& songIds,
                                      std::map<std::string, std::string> const& strings,
                                      std::map<std::string, unsigned long long> const& numbers) {
  JournalEntry entry;
  entry.madeThisRun = true;
  entry.kind = SongFields;
  entry.args["songIds"] = textList(songIds);
  // Both objects are set even when a map is empty, so the stored arguments have the same shape for
  // every field edit.
  entry.args["strings"] = Json::Value(Json::objectValue);
  entry.args["numbers"] = Json::Value(Json::objectValue);
  std::string fields;
  for (auto const& field : strings) {
    entry.args["strings"][field.first] = field.second;
    fields += (fields.empty() ? "" : ", ") + field.first;
  }
  for (auto const& field : numbers) {
    // The cast names jsoncpp's own 64-bit type. unsigned long long can be a different type of the
    // same size, which would leave the choice of constructor ambiguous.
    entry.args["numbers"][field.first] = Json::Value(static_cast<Json::UInt64>(field.second));
    // A key present in both maps is named once. With strings "album" and "title", numbers "title"
    // and "year", and two songs, the sentence is "changing album, title, year of 2 songs".
    if (strings.count(field.first) == 0) fields += (fields.empty() ? "" : ", ") + field.first;
  }
  entry.what = "changing " + (fields.empty() ? std::string("nothing") : fields) + " of " +
               songCount(songIds.size());
  return entry;
}

JournalEntry JournalEntry::libraryRemove(std::vector<SongEntry> const& removed) {
  JournalEntry entry;
  entry.madeThisRun = true;
  entry.kind = LibraryRemove;
  entry.args["songIds"] = textList(songIdsOf(removed));
  entry.entries = removed;
  entry.what = "removing " + songCount(removed.size()) + " from the library";
  return entry;
}

JournalEntry JournalEntry::playlistCreate(std::string const& name,
                                          std::vector<boost::shared_ptr<ISong>> const& songs) {
  JournalEntry entry;
  entry.madeThisRun = true;
  entry.kind = PlaylistCreate;
  entry.args["name"] = name;
  entry.args["songIds"] = textList(songIdsOf(songs));
  // Drawn once and kept in args, so later edits of the new playlist can name this id and still
  // match it after a restart.
  entry.args["playlistId"] = waitingId();
  entry.args["entryIds"] = waitingIds(songs.size());
  entry.songs = songs;
  entry.what = "creating playlist " + quoted(name);
  return entry;
}

// The previous name goes into the sentence alone; args hold just the id and the new name.
JournalEntry JournalEntry::playlistRename(std::string const& playlistId, std::string const& name,
                                          std::string const& previousName) {
  JournalEntry entry;
  entry.madeThisRun = true;
  entry.kind = PlaylistRename;
  entry.args["playlistId"] = playlistId;
  entry.args["name"] = name;
  entry.what = "renaming playlist " + quoted(previousName) + " to " + quoted(name);
  return entry;
}

JournalEntry JournalEntry::playlistAdd(std::string const& playlistId,
                                       std::string const& playlistName,
                                       std::vector<boost::shared_ptr<ISong>> const& songs) {
  JournalEntry entry;
  entry.madeThisRun = true;
  entry.kind = PlaylistAdd;
  entry.args["playlistId"] = playlistId;
  entry.args["songIds"] = textList(songIdsOf(songs));
  entry.args["entryIds"] = waitingIds(songs.size());
  entry.songs = songs;
  entry.what = "adding " + songCount(songs.size()) + " to playlist " + quoted(playlistName);
  return entry;
}

JournalEntry JournalEntry::playlistRemove(std::string const& playlistId,
                                          std::string const& playlistName,
                                          std::vector<SongEntry> const& removed) {
  JournalEntry entry;
  entry.madeThisRun = true;
  entry.kind = PlaylistRemove;
  entry.args["playlistId"] = playlistId;
  // Entry ids tell apart two occurrences of one song in the playlist, which the song ids beside
  // them cannot.
  entry.args["entryIds"] = textList(entryIdsOf(removed));
  entry.args["songIds"] = textList(songIdsOf(removed));
  entry.entries = removed;
  entry.what = "removing " + songCount(removed.size()) + " from playlist " + quoted(playlistName);
  return entry;
}

JournalEntry JournalEntry::playlistMove(std::string const& playlistId,
                                        std::string const& playlistName,
                                        std::vector<SongEntry> const& moved,
                                        SongEntry const& after, SongEntry const& before) {
  JournalEntry entry;
  entry.madeThisRun = true;
  entry.kind = PlaylistMove;
  entry.args["playlistId"] = playlistId;
  entry.args["entryIds"] = textList(entryIdsOf(moved));
  entry.args["songIds"] = textList(songIdsOf(moved));
  // An anchor without a song is no anchor.
  entry.args["after"] = after.song() ? after.entryId() : std::string();
  // With neither anchor both members are empty texts, which stands for the end of the list as in
  // IPlaylist::moveSongs.
  entry.args["before"] = before.song() ? before.entryId() : std::string();
  entry.entries = moved;
  entry.what = "moving " + songCount(moved.size()) + " in playlist " + quoted(playlistName);
  return entry;
}

JournalEntry JournalEntry::playlistDelete(std::string const& playlistId, std::string const& name) {
  JournalEntry entry;
  entry.madeThisRun = true;
  entry.kind = PlaylistDelete;
  entry.args["playlistId"] = playlistId;
  entry.what = "deleting playlist " + quoted(name);
  return entry;
}

// The kind is written by name, so reordering the enum does not change what stored entries mean.
// sequence, madeThisRun, songs and entries are not written and come back with their defaults, so
// whoever loads an entry has to supply its sequence again.
std::string JournalEntry::storedText() const {
  Json::Value stored(Json::objectValue);
  stored["kind"] = kindName(kind);
  stored["args"] = args;
  stored["what"] = what;
  // Left out when empty; fromStoredText reads the absent member as empty, so the round trip gives
  // the same value.
  if (!adoptedFrom.empty()) stored["adoptedFrom"] = adoptedFrom;
  // Texts are written byte for byte: jsoncpp's default writer re-encodes
  // bytes that are not UTF-8, taking the letters after them along, and
  // the entry would read back naming another song or playlist.
  Json::StreamWriterBuilder writer;
  // An empty indentation makes the writer put the whole entry on one line.
  writer["indentation"] = "";
  writer["commentStyle"] = "None";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, stored);
}

boost::optional<JournalEntry> JournalEntry::fromStoredText(std::string const& text) {
  Json::Value stored;
  if (!Base::parseJson(text, &stored) || !stored.isObject()) return boost::none;
  boost::optional<std::string> const name = Base::jsonString(Base::jsonMember(stored, "kind"));
  if (!name) return boost::none;
  boost::optional<Kind> const kind = kindNamed(*name);
  Json::Value const& args = Base::jsonMember(stored, "args");
  // Kind and args are required, because nothing could be done with the edit otherwise. A missing
  // "what" or "adoptedFrom" only becomes empty, and the contents of args are left for the readers
  // to check.
  if (!kind || !args.isObject()) return boost::none;
  JournalEntry entry;
  entry.kind = *kind;
  entry.args = args;
  entry.what = Base::jsonString(Base::jsonMember(stored, "what")).value_or(std::string());
  entry.adoptedFrom =
      Base::jsonString(Base::jsonMember(stored, "adoptedFrom")).value_or(std::string());
  return entry;
}

}  // namespace Tulk
