// The interface of every song list: the library, a playlist's songs, a
// search result, a radio station, a grouping, a merged list.
//
// Besides its virtual operations it carries the list's shuffle order: a
// seed that, with a hash of each entry id, gives every entry a fixed place
// in a pseudo-random cycle. Entries with equal shuffle keys are ordered by
// entry id, so the cycle is a strict order of the entries.
//
// Thread safety: reshuffle (user-interface thread) and
// adjacentShuffledEntry (the player's threads) may run concurrently; the
// cycle they share is read and written under one lock. The other operations
// follow the rules of the concrete list.
#ifndef TULK_CORE_MODEL_SONG_ARRAY_H_
#define TULK_CORE_MODEL_SONG_ARRAY_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/connector.h"
#include "core/base/event_signal.h"
#include "core/model/song_entry.h"
#include "core/model/song_entry_range.h"
#include "core/model/song_predicate.h"

namespace Tulk {

class ISongIntent;

typedef std::vector<std::pair<std::string, bool>> SortDescriptors;

// Nothing is called through this base; it only names the family.
class ISongBasicArray {
 public:
  virtual ~ISongBasicArray() {}
};

class ISongArray : public ISongBasicArray {
 public:
  ISongArray();
  ~ISongArray() override {}

  // Whether other counts as this same list (null: false).
  virtual bool isSameAs(ISongArray const* other) const { return other == this; }
  virtual std::uint64_t count() const = 0;
  // The entry, or its song, is among the entries shown.
  virtual bool contains(SongEntry const& entry) const = 0;
  // An empty entry beyond the end.
  virtual SongEntry entryAt(std::uint64_t index) const = 0;
  // -1 when absent.
  virtual std::int64_t indexOf(SongEntry const& entry) const = 0;
  virtual void refresh() = 0;
  virtual void setFilterPredicate(SongPredicate const& predicate) = 0;
  virtual void setSecondaryFilterPredicate(SongPredicate const&) {}
  virtual void setSortDescriptors(SortDescriptors const& descriptors) = 0;
  virtual std::vector<std::string> hiddenColumns() const {
    return std::vector<std::string>();
  }
  virtual std::vector<boost::shared_ptr<ISongIntent>> songIntents(
      std::vector<SongEntry> const&, std::string const&) const {
    return std::vector<boost::shared_ptr<ISongIntent>>();
  }
  virtual std::vector<std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>>
  groupedSongIntents(std::vector<SongEntry> const&) const {
    return std::vector<
        std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>>();
  }
  virtual std::string placeholderText() const { return std::string(); }
  // Notice from the player of how many entries follow the current one.
  virtual void entriesRemaining(std::uint64_t) {}

  // Where an entry stands in the shown order.
  struct Place {
    // The entry's index when shown; otherwise the index it would take, that
    // is the number of shown entries before it. -1 when that is unknown.
    std::int64_t index = -1;
    bool shown = false;
  };
  // So that the player can go on from an entry the list no longer shows (a
  // search filtered it out): the shown entries at
  // index - 1 and index (or index + 1 when shown) precede and follow it.
  // Here: indexOf, so an entry that is not shown has no known place.
  virtual Place placeOf(SongEntry const& entry) const;
  // Every entry of the source, unfiltered.
  virtual std::vector<SongEntry> allEntries() const = 0;
  // The shown entries, as a copy: what other threads must use.
  virtual std::vector<SongEntry> entriesCopy() const = 0;
  virtual Base::Connector<Base::EventSignal> changedSignal() = 0;
  // The shown entries read in place, valid until the list's shown entries
  // next change; owner thread only.
  virtual SongEntryRange entries() const = 0;

  // Begins a new shuffle cycle at started, under a fresh random seed.
  void reshuffle(SongEntry const& started);
  // The same under a given seed, for reproducible orders.
  void reshuffleWithSeed(SongEntry const& started, std::uint32_t seed);

  // The entry after (forward) or before current in the shuffle cycle, or
  // an empty entry at the end of the cycle (wrap false) or for an empty
  // list. Never current itself, except in a one-entry list with wrap.
  // current need not be shown any more. Safe from any thread.
  SongEntry adjacentShuffledEntry(SongEntry const& current, bool forward,
                                  bool wrap) const;

  // The hash of an entry id (bytes taken as signed chars).
  static std::uint64_t entryHash(std::string const& entryId);
  static std::uint32_t shuffleKey(std::string const& entryId, std::uint32_t seed);

 private:
  mutable boost::mutex _shuffleMutex;
  std::uint32_t _shuffleSeed;
  std::uint32_t _shuffleStartKey;
  // Breaks ties between the start entry and others of the same key.
  std::string _shuffleStartId;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_ARRAY_H_
