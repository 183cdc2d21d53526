// The concrete song list under every list of the program.
//
// Two levels of data: the raw list (Unsorted: the owner's entries in the
// owner's order, an index by entry id, a version and the change signal),
// which clones share, and this array's own view (MutableSorted: the
// positions of the raw entries that pass both filters, lazily sorted; the
// view holds the raw entries it was built from, so that an edit of the raw
// list works on a copy while a view still reads them). The view is rebuilt when
// it is read after the raw list changed; a reader that needs entry i gets a
// prefix of at least i + 1 entries (rounded up to 500) sorted at once, and
// the full order is computed on a copy in the background and installed on
// the main executor unless the view changed meanwhile. A song edited in
// place (a stored value written, the raw list unchanged) whose row no
// longer stands in the sort order is sorted into its place at the view's
// next read, which then emits the change signal: the shown order, and the
// places of entries the filters hide, always follow the songs' values.
//
// Thread safety:
// - The edit operations (merge/add/update/remove/retain/move) may run on any
//   thread; they hold the raw lock for their work (a RawListEdit, see
//   raw_list_edit.h) and emit the change signal after releasing it.
// - Readers never wait for an edit: they only try the raw lock (shared
//   among readers) and keep the present view while an edit holds it; that
//   edit then emits the change signal even when it changed nothing, so the
//   reader's listeners read again.
// - The view's changes (rebuild, prefix sort, installing a background
//   result) run one at a time under the view lock, which is never held
//   while the raw lock is awaited.
// - entries() and sortedSongs() read the view in place, valid until its
//   next change: owner (main) thread only; other threads use
//   entriesCopy().
#ifndef TULK_CORE_MODEL_SORTED_SONG_ARRAY_H_
#define TULK_CORE_MODEL_SORTED_SONG_ARRAY_H_

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "core/base/event_signal.h"
#include "core/model/song_array.h"
#include "core/model/song_entry_index.h"
#include "core/model/song_entry_range.h"
#include "core/model/song_key_table.h"
#include "core/model/song_keys.h"
#include "core/model/song_search_column.h"

namespace Tulk {

class SortedSongArray : public ISongArray {
 public:
  // The raw list, shared by an array and its clones. Edits hold the lock
  // exclusively, views share it while they rebuild, so that arrays over one
  // raw list never keep each other from reading.
  struct Unsorted {
    boost::shared_mutex _mutex;
    std::int32_t _version = 0;
    // Never null. Views hold the vector they were built from: an edit
    // changes it in place only while no view holds it, and otherwise works
    // on a copy (editableEntries), so that positions into it stay valid.
    boost::shared_ptr<std::vector<SongEntry>> _entries =
        boost::make_shared<std::vector<SongEntry>>();
    // The positions of _entries by entry id, for the edits' lookups. While
    // _entryIndexStale (after an edit that moved or dropped entries) it is
    // rebuilt from _entries at the next edit that needs it.
    SongEntryIndex _entryIndex;
    bool _entryIndexStale = false;
    Base::EventSignal _changed;
    // Set by a reader that found an edit holding the lock and kept a stale
    // view: an edit that changes nothing then still emits, so that the
    // reader's listeners read again.
    std::atomic<bool> _readerMissed{false};
    // Raised by every edit of the entries (not by filter changes).
    std::int32_t _editVersion = 0;
    // The songs' keys (SongKeys), one per raw entry, made when a search
    // first needs them: current while the edit version is _keysVersion and
    // no stored value was written since _keysEpoch (0: never current).
    std::mutex _keysMutex;
    boost::shared_ptr<SongKeyList const> _keys;
    // The folded search texts of _keys, made when a search first needs them.
    boost::shared_ptr<SongSearchColumn const> _search;
    // _keys by column, made when a sort or a search first needs them.
    boost::shared_ptr<SongKeyTable const> _table;
    // Key preparations queued and not yet done: the last one to finish
    // makes _keys, _search and _table when they are wanted, so that the
    // first keystroke finds them.
    std::atomic<int> _pendingPreparations{0};
    // Set once a view over the list has been sorted or searched (or when
    // the list is made to be shown): only then do preparations make the
    // list's own keys. A list that nothing shows (one account's library
    // under the union that shows it) goes without them.
    std::atomic<bool> _keysWanted{false};
    std::int32_t _keysVersion = 0;
    std::uint64_t _keysEpoch = 0;

    // The position in _entries of the entry with id, or
    // SongEntryIndex::kAbsent. Reads only: the lock held shared will do.
    std::uint32_t positionOf(std::string const& id) const;
    // The index, current. The lock must be held exclusively.
    SongEntryIndex& entryIndex();
  };

  // One array's filtered, lazily sorted view. Recursive, so that an
  // override of hasFilter may take it again inside a rebuild.
  struct MutableSorted {
    // The raw entries the view was built from (null before the first
    // build), and the shown ones as positions into them: the first
    // _sortedCount in sort order, the rest in raw order or partly sorted.
    boost::shared_ptr<std::vector<SongEntry> const> _source;
    std::vector<std::uint32_t> _rows;
    // The keys of _source's entries by position (at least of the shown
    // ones), or null until a sort needs them; current while no stored value
    // was written since _keysEpoch (0: never). _table holds the same keys
    // by column when they are the raw list's.
    boost::shared_ptr<SongKeyList const> _keys;
    boost::shared_ptr<SongKeyTable const> _table;
    std::uint64_t _keysEpoch = 0;
    boost::recursive_mutex _mutex;
    std::uint64_t _sortedCount = 0;
    std::int32_t _version = 0;
    std::int32_t _rawVersion = 0;
  };

  // Rows sorted at once per step of a reader's prefix sort.
  static const std::uint64_t kSortBlock = 500;
  // From this many raw entries on, a filter tests the two halves of the
  // list on two threads.
  static const std::size_t kParallelFilterMinimum = 16384;

  // An empty list in the default sort order.
  SortedSongArray();
  // A clone over source's raw list: its own view and filters, no sort order
  // (raw order) until setSortDescriptors. Does not keep source itself.
  explicit SortedSongArray(boost::shared_ptr<SortedSongArray> const& source);
  ~SortedSongArray() override;

  SortedSongArray(SortedSongArray const&) = delete;
  SortedSongArray& operator=(SortedSongArray const&) = delete;

  std::uint64_t count() const override;
  bool contains(SongEntry const& entry) const override;
  SongEntry entryAt(std::uint64_t index) const override;
  std::int64_t indexOf(SongEntry const& entry) const override;
  // An entry of the raw list that the filters hide takes its place by the
  // sort descriptors (before the shown entries equal to it), or by its raw
  // position in a list shown in its own order. An entry the raw list does
  // not hold (removed, or never there) has no place.
  Place placeOf(SongEntry const& entry) const override;
  void refresh() override {}
  void setFilterPredicate(SongPredicate const& predicate) override;
  void setSecondaryFilterPredicate(SongPredicate const& predicate) override;
  void setSortDescriptors(SortDescriptors const& descriptors) override;
  std::vector<SongEntry> allEntries() const override;
  // The raw entry with the entry id, whatever the filters show; else an
  // empty entry.
  SongEntry rawEntryWithId(std::string const& entryId) const;
  std::vector<SongEntry> entriesCopy() const override;
  Base::Connector<Base::EventSignal> changedSignal() override;
  SongEntryRange entries() const override;

  // Lists whose raw order carries meaning override this with true: while
  // their first sort key is "position" or "relevance" they show raw order.
  virtual bool keepsOwnOrder() const { return false; }
  virtual bool hasFilter() const;

  // The view, fresh and sorted at least up to n (rounded up to 500).
  SongEntryRange sortedSongs(std::uint64_t n) const;
  // Rebuilds the view from the raw list (nothing while an edit holds it).
  void filterRaw() const;
  void sortFiltered(std::uint64_t n) const;
  // Filters again and tells every listener of the raw list.
  void refilterAndNotify();
  SongPredicate filterPredicate() const;
  SortDescriptors const& sortDescriptors() const { return _sortDescriptors; }

  // Appends entries whose id is new; when append is false the list is
  // emptied first; with updateChanged, a present entry whose song's values
  // changed is replaced in place. Emits when anything changed.
  void mergeEntries(std::vector<SongEntry> const& entries, bool append,
                    bool updateChanged);
  void addEntries(std::vector<SongEntry> const& entries) {
    mergeEntries(entries, true, false);
  }
  void updateEntries(std::vector<SongEntry> const& entries, bool append) {
    mergeEntries(entries, append, true);
  }
  // Both emit, also when nothing was removed.
  void removeEntries(std::vector<SongEntry> const& entries);
  void retainEntries(std::vector<SongEntry> const& entries);
  // Moves the entries (keeping their list order) behind after, or else in
  // front of before, or else to the end. An anchor that is itself moved
  // stands for the nearest entry that stays. False, unchanged and silent
  // when the anchor or every moved entry is missing.
  bool moveEntries(std::vector<SongEntry> const& moved, SongEntry const& after,
                   SongEntry const& before);

  // "relevance", "position", "artist", "year", "album", "disc", "track",
  // "title" ("title" third in the phone form).
  static std::vector<std::string> defaultSortOrder();
  // The chosen column first with the given direction, then the default
  // order as ascending tie-breakers; the empty key gives the default order.
  static SortDescriptors sortDescriptorsForKey(std::string const& key,
                                               bool ascending);

 protected:
  // Owner operations for derived lists.
  boost::shared_ptr<Unsorted> const& unsorted() const { return _unsorted; }

  // shown: the entries this list is to show of source, a copy of source's
  // raw entries (allEntries). When they are, song for song, source's raw
  // entries as they are now, and merging them into this list (append,
  // update changed) and then retaining only them would leave exactly them:
  // makes that vector itself this list's raw entries (shared, not copied:
  // the next edit of either list copies it), emits, and returns true; true
  // when the vector is already shared, emitting only when source was edited
  // since (its songs' values may have been written in place). Otherwise
  // false, nothing changed.
  bool adoptEntries(SortedSongArray const& source, std::vector<SongEntry> const& shown);

  // The place entry would take among the shown entries by the sort
  // descriptors, whether or not the raw list holds it: for a list whose raw
  // entries are already narrowed by a filter elsewhere (a union of the
  // members' shown lists). No place (-1) while the list is shown in its own
  // order, where only a raw position tells, or for an entry without a song.
  Place placeBySortOrder(SongEntry const& entry) const;

 private:
  typedef boost::unique_lock<boost::recursive_mutex> ViewLock;

  // Rebuilds a stale view; else sorts a sorted view again when a song's
  // stored value was written since its sort and its row no longer stands
  // in order (an edit in place), and tells the list's listeners.
  void refreshIfStaleLocked() const;
  void resortIfEditedLocked() const;
  // The entry's index among the shown rows, if shown; the view lock held,
  // a source present.
  Place shownPlaceLocked(SongEntry const& entry) const;
  // Whether the view shows the raw list's own order (no sort, or its own
  // order key on a list that keeps one).
  bool shownInRawOrder() const;
  // Where hidden would stand among the wholly sorted rows; the view lock
  // held and the rows sorted.
  Place placeInSortedRowsLocked(SongEntry const& hidden) const;
  // False when an edit held the raw list and nothing was rebuilt.
  bool filterRawLocked() const;
  void sortFilteredLocked(std::uint64_t n) const;
  void filterChanged();
  void raiseRawVersionAndEmit();
  void emitIfAReaderMissed();
  // Takes the raw lock for reading without waiting; on failure marks the
  // miss, so that the edit holding the lock emits when it is done.
  bool tryReadLock(boost::shared_lock<boost::shared_mutex>& lock) const;
  // With the raw list read-locked: the raw entries' keys, made when not
  // current; or, when onlyIfCurrent, null rather than made. With search
  // and table, also their search column and key table.
  boost::shared_ptr<SongKeyList const> rawKeys(
      bool onlyIfCurrent, std::uint64_t* epoch,
      boost::shared_ptr<SongSearchColumn const>* search = nullptr,
      boost::shared_ptr<SongKeyTable const>* table = nullptr) const;
  // With the view locked: makes the view's keys current.
  void refreshViewKeysLocked() const;
  // Called at a view's sort or search: a list shown sorted is searched
  // next, so from then on its own keys are made ahead (by every later
  // preparation, and, with makeLater, now in the background) for the first
  // keystroke to find.
  void wantOwnKeys(bool makeLater) const;

  boost::shared_ptr<Unsorted> _unsorted;
  boost::shared_ptr<MutableSorted> _sorted;
  SongPredicate _filterPredicate;
  SongPredicate _secondaryFilterPredicate;
  SortDescriptors _sortDescriptors;
  // The source's edit version when its entries were last adopted.
  std::atomic<std::int32_t> _adoptedEdits{0};
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SORTED_SONG_ARRAY_H_
