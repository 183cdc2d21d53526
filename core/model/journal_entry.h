// One edit the user made to the account, as the edit journal keeps it until
// the service has taken it: its kind, its place in the journal, what it
// changes (the arguments of its one service request), and the words that
// name it to the user.
//
// The arguments are plain values, so an entry outlives a quit in the
// store; the songs and entries beside them are the objects the edit was
// made with, known only in the run that made it (empty after a restart).
//
// Kinds and their arguments (all ids are text):
//   SongFields          "songIds", "strings" {key: text}, "numbers" {key: n}
//   LibraryRemove       "songIds"
//   PlaylistCreate      "name", "songIds", "playlistId", "entryIds"
//   PlaylistRename      "playlistId", "name"
//   PlaylistAdd         "playlistId", "songIds", "entryIds"
//   PlaylistRemove      "playlistId", "entryIds", "songIds"
//   PlaylistMove        "playlistId", "entryIds", "songIds", "after", "before"
//   PlaylistDelete      "playlistId"
//
// A new playlist and the songs added to one are shown before the service
// has given their ids: the entry holds stand-in ids (waitingId) for the
// playlist it makes and for each entry it adds, which later entries may
// name until the answer gives the real ones. Entries kept by earlier
// versions have none; they are shown only once the service answers.
//
// Thread safety: a value type; copies are independent.
#ifndef TULK_CORE_MODEL_JOURNAL_ENTRY_H_
#define TULK_CORE_MODEL_JOURNAL_ENTRY_H_

#include <json/json.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "core/model/song_entry.h"

namespace Tulk {

class ISong;

struct JournalEntry {
  enum Kind {
    SongFields,
    LibraryRemove,
    PlaylistCreate,
    PlaylistRename,
    PlaylistAdd,
    PlaylistRemove,
    PlaylistMove,
    PlaylistDelete,
  };

  // Its place: later edits have larger numbers. 0 until the journal takes it.
  std::uint64_t sequence = 0;
  Kind kind = SongFields;
  Json::Value args = Json::Value(Json::objectValue);
  // Names the edit in a sentence ("moving 1 song in playlist \"Mix\"").
  std::string what;

  // For an entry taken from another store of the account: that store's
  // name and the entry's key there; empty for others. Stored with it, so
  // that an entry still in the other store after a kill is not taken twice.
  std::string adoptedFrom;

  // Known only in the run that made the edit: whether the user made it in
  // this run, and the objects it was made with.
  bool madeThisRun = false;
  std::vector<boost::shared_ptr<ISong>> songs;
  std::vector<SongEntry> entries;

  // The kind's stored name ("songFields", ...), and back; none for a name
  // no kind has.
  static std::string kindName(Kind kind);
  static boost::optional<Kind> kindNamed(std::string const& name);

  // A stand-in id, unlike any the service gives; and whether an id is one.
  static std::string waitingId();
  static bool isWaitingId(std::string const& id);

  // Taken by the service in a session that could no longer show it: the
  // account's next session shows it without sending it again, the
  // stand-ins taking the ids given (markedAnswered).
  bool answered() const;
  std::map<std::string, std::string> givenIds() const;
  void markAnswered(std::map<std::string, std::string> const& given);

  // The playlist the edit is about (for a new playlist its stand-in id);
  // empty for song and library edits.
  std::string playlistId() const;
  bool isPlaylistEdit() const;
  // The text members of args as a list ([] when absent or not a list of
  // text; other elements are skipped).
  std::vector<std::string> texts(char const* member) const;
  std::string text(char const* member) const;

  // SongFields only: the values it sets.
  std::map<std::string, std::string> strings() const;
  std::map<std::string, unsigned long long> numbers() const;

  // Constructors of each kind.
  static JournalEntry songFields(std::vector<std::string> const& songIds,
                                 std::map<std::string, std::string> const& strings,
                                 std::map<std::string, unsigned long long> const& numbers);
  static JournalEntry libraryRemove(std::vector<SongEntry> const& removed);
  static JournalEntry playlistCreate(std::string const& name,
                                     std::vector<boost::shared_ptr<ISong>> const& songs);
  static JournalEntry playlistRename(std::string const& playlistId, std::string const& name,
                                     std::string const& previousName);
  static JournalEntry playlistAdd(std::string const& playlistId, std::string const& playlistName,
                                  std::vector<boost::shared_ptr<ISong>> const& songs);
  static JournalEntry playlistRemove(std::string const& playlistId,
                                     std::string const& playlistName,
                                     std::vector<SongEntry> const& removed);
  static JournalEntry playlistMove(std::string const& playlistId, std::string const& playlistName,
                                   std::vector<SongEntry> const& moved, SongEntry const& after,
                                   SongEntry const& before);
  static JournalEntry playlistDelete(std::string const& playlistId, std::string const& name);

  // The text members of the object member of args by key ({} when absent
  // or not an object; other values are skipped).
  std::map<std::string, std::string> textsByKey(char const* member) const;

  // The stored form: {"kind", "args", "what"} and, when there is one,
  // "adoptedFrom"; read back with type checks,
  // none for a text that is not such an object or names no kind.
  std::string storedText() const;
  static boost::optional<JournalEntry> fromStoredText(std::string const& text);
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_JOURNAL_ENTRY_H_
