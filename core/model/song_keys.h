// What sorting and filtering read of one song, taken from its values once:
// the numbers of the numeric sort keys, the text of each common text sort
// column as an id in that column's dictionary (whose ranks follow
// MusicSort::lowerThan), and the song's search text folded as a contains
// predicate folds it.
//
// A stored song (PersistentSong) keeps its keys with it and makes them
// again only after its values changed (PersistentSong::changeCount), so
// every list that holds the song shares them and a sort or a keystroke
// never reads the stored values again. Keys of other songs are made afresh
// at every call of of().
//
// Thread safety: a SongKeys is immutable. Every static operation may be
// called from any thread; the dictionaries are process-wide and locked.
#ifndef TULK_CORE_MODEL_SONG_KEYS_H_
#define TULK_CORE_MODEL_SONG_KEYS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/model/song.h"
#include "core/model/song_entry.h"

namespace Tulk {

class SongKeys {
 public:
  // "durationMillis", "track", "disc", "year", "playCount", "lastPlayed",
  // "creationDate", "rating", "relevance".
  static int const kNumericCount = 9;
  // "artistNorm", "albumNorm", "titleNorm", "genre", "albumArtist".
  static int const kTextCount = 5;
  // The fields a contains predicate searches when given no key.
  static int const kSearchFieldCount = 4;  // "artist", "album", "title", "genre"
  // The id of an empty text in every column.
  static std::uint32_t const kEmptyText = 0xFFFFFFFFu;

  // The song's keys: its kept ones while they are fresh, else new ones
  // (kept with a stored song).
  static boost::shared_ptr<SongKeys const> of(ISong const& song);
  // Makes the keys of every song that has none fresh and ranks the
  // dictionaries: a list does this when it fills, off the user's thread.
  static void prepare(std::vector<SongEntry> const& entries);
  // Queues prepare of the entries, and then `then` when given, on the
  // process's one preparation queue: a background thread that takes the
  // preparations one at a time in the order queued, so that songs read in
  // parts get their keys while later parts are read, and a list that fills
  // with them afterwards finds them made instead of making them again at
  // the same time. The dictionaries are ranked when no other preparation
  // waits in the queue.
  static void prepareInBackground(std::vector<SongEntry> entries,
                                  std::function<void()> then = std::function<void()>());

  // Index of a numeric or text sort key, -1 for other keys.
  static int numericIndex(std::string const& key);
  static int textIndex(std::string const& key);
  // Index of a searched field ("artist", "album", "title", "genre"), -1 for
  // other fields.
  static int searchFieldIndex(std::string const& field);

  // The rank of every id of a text column: ids whose texts compare equal
  // under MusicSort::lowerThan share a rank; a lower rank sorts first.
  // Covers every id handed out before the call.
  static boost::shared_ptr<std::vector<std::uint32_t> const> ranks(int column);

  float number(int index) const { return _numbers[index]; }
  std::uint32_t textId(int column) const { return _texts[column]; }
  // Whether every word occurs in one of the fields of the mask (bit i for
  // search field i). Words are lower-cased and hold no NUL byte.
  bool searchMatches(std::vector<std::string> const& words, unsigned fieldMask) const;

  // The searched fields, folded, one after another, each but the last
  // followed by a NUL byte; searchFieldEnd(k) is the offset just past field
  // k (the text's size for the last one).
  std::string_view searchText() const {
    return std::string_view(search(), _searchEnds[kSearchFieldCount - 1]);
  }
  std::uint32_t searchFieldEnd(int field) const { return _searchEnds[field]; }

  // The PersistentSong::changeCount the keys were made at; 0 for songs of
  // other kinds.
  std::uint64_t stamp() const { return _stamp; }
  // Whether the song keeps these keys (a stored song): then they stay its
  // keys until a value of a stored object is written
  // (Base::ManagedObject::writeEpoch moves).
  bool kept() const { return _kept; }

  struct Private {};
  explicit SongKeys(Private) {}

 private:
  static boost::shared_ptr<SongKeys const> make(ISong const& song, std::uint64_t stamp,
                                                bool kept);
  // The keys of every stored song among the entries, made when not fresh.
  static void makeKeptKeys(std::vector<SongEntry> const& entries);
  static void rankAll();
  char const* search() const { return _search.get(); }

  std::uint64_t _stamp = 0;
  bool _kept = false;
  float _numbers[kNumericCount] = {};
  std::uint32_t _texts[kTextCount] = {};
  std::uint32_t _searchEnds[kSearchFieldCount] = {};
  // The searched fields, folded, each followed by a NUL byte, in a block of
  // their exact size (a library holds one per song; keystrokes scan a
  // list's search column, not these).
  std::unique_ptr<char[]> _search;
};

// Keys of a list's entries, one per entry, in the entries' order.
typedef std::vector<boost::shared_ptr<SongKeys const>> SongKeyList;

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_KEYS_H_
