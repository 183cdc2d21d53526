#include "core/model/sorted_song_array.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <iterator>
#include <numeric>

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include "core/contracts/i_app.h"
#include "core/base/background_executor.h"
#include "core/base/default_executor.h"
#include "core/model/delayed_release.h"
#include "core/model/raw_list_edit.h"
#include "core/model/raw_list_keys.h"
#include "core/model/song_keys.h"
#include "core/model/song_order.h"
#include "core/store/managed_object.h"

namespace Tulk {

namespace {

typedef boost::shared_ptr<SortedSongArray::MutableSorted> ViewPtr;
typedef boost::shared_ptr<std::vector<SongEntry> const> SourcePtr;
typedef boost::shared_ptr<std::vector<std::uint32_t>> RowsPtr;
typedef boost::shared_ptr<SongKeyList const> KeysPtr;
typedef boost::shared_ptr<SongKeyTable const> TablePtr;

// Versions only rise; the difference keeps the test right across a wrap.
bool isNewer(std::int32_t version, std::int32_t than) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(version) -
                                   static_cast<std::uint32_t>(than)) > 0;
}

// Puts the view in the order of rows (sorted from it at version).
void installRows(ViewPtr const& view, std::vector<std::uint32_t>& rows, std::int32_t version) {
  boost::unique_lock<boost::recursive_mutex> lock(view->_mutex);
  // A result computed from an older view is never installed.
  if (view->_version != version || view->_rows.size() != rows.size()) return;
  view->_rows.swap(rows);
  view->_sortedCount = view->_rows.size();
  ++view->_version;
}

// Sorts a copy of the view's rows from position from on; only rows are
// handed between threads, the entries stay where they are.
void sortInBackground(ViewPtr const& view, SourcePtr const& source, KeysPtr const& keys,
                      TablePtr const& table, RowsPtr const& rows, std::size_t from,
                      boost::shared_ptr<SongOrder> const& order, std::int32_t version) {
  SongOrder::Input input;
  input.entries = source->data();
  input.keys = keys.get();
  input.table = table.get();
  order->partialSortRows(input, *rows, from, rows->size());
  Base::MainExecutor::instance().addTask(
      [view, rows, version] { installRows(view, *rows, version); });
}

// The fields mask of a contains predicate that the songs' folded search
// texts answer (SongKeys::searchMatches), or 0 when its test must run.
unsigned quickSearchMask(SongPredicate const& predicate, std::vector<std::string>* words) {
  if (!predicate.isContains()) return 0;
  unsigned mask = (1u << SongKeys::kSearchFieldCount) - 1;
  if (!predicate.key().empty()) {
    int const field = SongKeys::searchFieldIndex(predicate.key());
    if (field < 0) return 0;
    mask = 1u << field;
  }
  *words = searchWords(predicate.value());
  for (std::string const& word : *words)
    if (word.find('\0') != std::string::npos) return 0;
  return mask;
}

// Lets a view's previous source go on a background thread a little later:
// dropping the last references to thousands of songs costs the reader
// nothing.
void releaseLater(SourcePtr& source) {
  if (!source) return;
  DelayedRelease::instance().release(boost::const_pointer_cast<std::vector<SongEntry>>(source),
                                     std::chrono::milliseconds(500));
  source.reset();
}

bool isOwnOrderKey(std::string const& key) {
  return key == "position" || key == "relevance";
}

std::string companionKey(std::string const& key) {
  if (key == "artist") return "artistNorm";
  if (key == "album") return "albumNorm";
  if (key == "title") return "titleNorm";
  return key;
}

void removeAll(std::vector<std::string>& keys, std::string const& key) {
  keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}

}  // namespace

SortedSongArray::SortedSongArray()
    : _unsorted(boost::make_shared<Unsorted>()),
      _sorted(boost::make_shared<MutableSorted>()),
      _sortDescriptors(sortDescriptorsForKey(std::string(), true)) {}

SortedSongArray::SortedSongArray(boost::shared_ptr<SortedSongArray> const& source)
    : _unsorted(source->_unsorted), _sorted(boost::make_shared<MutableSorted>()) {}

SortedSongArray::~SortedSongArray() {}

// ---- reading ----

void SortedSongArray::refreshIfStaleLocked() const {
  boost::shared_lock<boost::shared_mutex> raw(_unsorted->_mutex, boost::defer_lock);
  // An edit is running: keep the present view rather than wait for it.
  if (!tryReadLock(raw)) return;
  bool stale = isNewer(_unsorted->_version, _sorted->_rawVersion);
  raw.unlock();
  if (stale) {
    filterRawLocked();
  } else {
    resortIfEditedLocked();
  }
}

void SortedSongArray::resortIfEditedLocked() const {
  MutableSorted& view = *_sorted;
  // Only rows sorted by keys that songs keep can tell that a song changed
  // since (other songs' keys are made anew at every sort anyway).
  if (view._sortedCount == 0 || view._keysEpoch == 0 || !view._source) return;
  if (view._keysEpoch == Base::ManagedObject::writeEpoch()) return;
  KeysPtr const sortedBy = view._keys;
  refreshViewKeysLocked();
  KeysPtr const now = view._keys;
  std::vector<std::uint32_t> const& rows = view._rows;
  bool const whole = view._sortedCount >= rows.size();
  bool inOrder = sortedBy && now && sortedBy->size() == now->size();
  if (inOrder) {
    // A song whose keys were made again was written to: its row must still
    // stand between its neighbours. A changed row in or behind a sorted
    // prefix may belong elsewhere in the prefix: sorted again.
    SongOrder const order(_sortDescriptors);
    std::vector<SongEntry> const& source = *view._source;
    for (std::size_t i = 0; i < rows.size() && inOrder; ++i) {
      if ((*sortedBy)[rows[i]] == (*now)[rows[i]]) continue;
      if (!whole) {
        inOrder = false;
      } else if (i > 0 && order.before(source[rows[i]], source[rows[i - 1]])) {
        inOrder = false;
      } else if (i + 1 < rows.size() && order.before(source[rows[i + 1]], source[rows[i]])) {
        inOrder = false;
      }
    }
  }
  if (inOrder) return;
  // Sorted again at this read, before any row is read; every listener
  // reads the list again, so an edited row takes its new place at once.
  view._sortedCount = 0;
  ++view._version;
  _unsorted->_changed.signal();
}

SongEntryRange SortedSongArray::sortedSongs(std::uint64_t n) const {
  ViewLock lock(_sorted->_mutex);
  refreshIfStaleLocked();
  sortFilteredLocked(n);
  MutableSorted const& view = *_sorted;
  if (!view._source) return SongEntryRange();
  return SongEntryRange(view._source->data(), view._rows.data(), view._rows.size());
}

std::uint64_t SortedSongArray::count() const {
  ViewLock lock(_sorted->_mutex);
  return sortedSongs(0).size();
}

bool SortedSongArray::contains(SongEntry const& entry) const {
  ViewLock lock(_sorted->_mutex);
  SongEntryRange const view = sortedSongs(0);
  for (SongEntry const& shown : view)
    if (shown.entryId() == entry.entryId()) return true;
  if (!entry.song()) return false;
  for (SongEntry const& shown : view)
    if (sameSong(shown.song(), entry.song())) return true;
  return false;
}

SongEntry SortedSongArray::entryAt(std::uint64_t index) const {
  // One freshness check: a second one could rebuild a shorter view between
  // the bounds test and the read.
  ViewLock lock(_sorted->_mutex);
  refreshIfStaleLocked();
  if (index >= _sorted->_rows.size()) return SongEntry();
  sortFilteredLocked(index + 1);
  return (*_sorted->_source)[_sorted->_rows[index]];
}

std::int64_t SortedSongArray::indexOf(SongEntry const& entry) const {
  ViewLock lock(_sorted->_mutex);
  refreshIfStaleLocked();
  sortFilteredLocked(_sorted->_rows.size());
  if (!_sorted->_source) return -1;
  std::vector<SongEntry> const& source = *_sorted->_source;
  std::vector<std::uint32_t> const& rows = _sorted->_rows;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (source[rows[i]].entryId() == entry.entryId()) return static_cast<std::int64_t>(i);
  return -1;
}

ISongArray::Place SortedSongArray::placeOf(SongEntry const& entry) const {
  ViewLock lock(_sorted->_mutex);
  refreshIfStaleLocked();
  sortFilteredLocked(_sorted->_rows.size());
  if (!_sorted->_source) return Place();
  Place place = shownPlaceLocked(entry);
  if (place.shown) return place;
  std::vector<SongEntry> const& source = *_sorted->_source;
  std::vector<std::uint32_t> const& rows = _sorted->_rows;
  // Only an entry of the list has a place in it.
  std::size_t position = 0;
  while (position < source.size() && source[position].entryId() != entry.entryId()) ++position;
  if (position == source.size()) return place;

  if (shownInRawOrder()) {
    // The rows are raw positions in ascending order.
    place.index = std::lower_bound(rows.begin(), rows.end(), static_cast<std::uint32_t>(position)) -
                  rows.begin();
    return place;
  }
  return placeInSortedRowsLocked(source[position]);
}

ISongArray::Place SortedSongArray::placeBySortOrder(SongEntry const& entry) const {
  ViewLock lock(_sorted->_mutex);
  refreshIfStaleLocked();
  sortFilteredLocked(_sorted->_rows.size());
  if (!_sorted->_source || !entry.song() || shownInRawOrder()) return Place();
  Place const shown = shownPlaceLocked(entry);
  return shown.shown ? shown : placeInSortedRowsLocked(entry);
}

ISongArray::Place SortedSongArray::shownPlaceLocked(SongEntry const& entry) const {
  Place place;
  std::vector<SongEntry> const& source = *_sorted->_source;
  std::vector<std::uint32_t> const& rows = _sorted->_rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (source[rows[i]].entryId() == entry.entryId()) {
      place.index = static_cast<std::int64_t>(i);
      place.shown = true;
      break;
    }
  }
  return place;
}

bool SortedSongArray::shownInRawOrder() const {
  return _sortDescriptors.empty() ||
         (isOwnOrderKey(_sortDescriptors.front().first) && keepsOwnOrder());
}

ISongArray::Place SortedSongArray::placeInSortedRowsLocked(SongEntry const& hidden) const {
  // The view is wholly sorted now: the first shown entry that does not
  // come before the hidden one follows it.
  std::vector<SongEntry> const& source = *_sorted->_source;
  std::vector<std::uint32_t> const& rows = _sorted->_rows;
  SongOrder const order(_sortDescriptors);
  Place place;
  place.index = std::lower_bound(rows.begin(), rows.end(), hidden,
                                 [&source, &order](std::uint32_t row, SongEntry const& e) {
                                   return order.before(source[row], e);
                                 }) -
                rows.begin();
  return place;
}

std::vector<SongEntry> SortedSongArray::allEntries() const {
  boost::shared_lock<boost::shared_mutex> raw(_unsorted->_mutex);
  return *_unsorted->_entries;
}

SongEntry SortedSongArray::rawEntryWithId(std::string const& entryId) const {
  boost::shared_lock<boost::shared_mutex> raw(_unsorted->_mutex);
  std::uint32_t const position = _unsorted->positionOf(entryId);
  if (position == SongEntryIndex::kAbsent) return SongEntry();
  return (*_unsorted->_entries)[position];
}

std::vector<SongEntry> SortedSongArray::entriesCopy() const {
  ViewLock lock(_sorted->_mutex);
  return sortedSongs(0).toVector();
}

SongEntryRange SortedSongArray::entries() const { return sortedSongs(0); }

Base::Connector<Base::EventSignal> SortedSongArray::changedSignal() {
  return Base::connector(_unsorted->_changed);
}

// ---- filtering ----

bool SortedSongArray::hasFilter() const {
  ViewLock lock(_sorted->_mutex);
  return _filterPredicate.isSet() || _secondaryFilterPredicate.isSet();
}

SongPredicate SortedSongArray::filterPredicate() const {
  ViewLock lock(_sorted->_mutex);
  return _filterPredicate;
}

void SortedSongArray::filterRaw() const {
  ViewLock lock(_sorted->_mutex);
  filterRawLocked();
}

bool SortedSongArray::filterRawLocked() const {
  SongPredicate primary = _filterPredicate;
  SongPredicate secondary = _secondaryFilterPredicate;
  bool const filtered = hasFilter();

  // The raw lock is only tried: while an edit runs the view stays stale and
  // is rebuilt at a later read.
  boost::shared_lock<boost::shared_mutex> rawLock(_unsorted->_mutex, boost::defer_lock);
  if (!tryReadLock(rawLock)) return false;
  SourcePtr source = _unsorted->_entries;
  std::vector<SongEntry> const& raw = *source;
  std::vector<std::uint32_t> rows;
  KeysPtr keys;
  TablePtr table;
  std::uint64_t keysEpoch = 0;

  if (filtered) {
    // Analysing predicates always see the whole raw list.
    primary.analyze(raw);
    secondary.analyze(raw);
    // A search reads the songs' folded texts (kept with their keys, and
    // laid out one after another in the raw list's search column), not the
    // songs' values.
    std::vector<std::string> words;
    unsigned const quickMask = quickSearchMask(primary, &words);
    boost::shared_ptr<SongSearchColumn const> search;
    if (quickMask) {
      keys = rawKeys(false, &keysEpoch, &search, &table);
      wantOwnKeys(false);
    }
    auto passing = [&](std::size_t begin, std::size_t end, std::vector<std::uint32_t>& out) {
      for (std::size_t i = begin; i < end; ++i) {
        SongEntry const& entry = raw[i];
        if (entry.song() && !(primary(*entry.song()) && secondary(*entry.song()))) continue;
        out.push_back(static_cast<std::uint32_t>(i));
      }
    };
    if (keys) {
      // With the raw keys at hand, the view's sort reads them too.
      bool const secondaryTest = secondary.isSet();
      search->forEachMatch(words, quickMask, [&](std::size_t i) {
        SongEntry const& entry = raw[i];
        if (secondaryTest && entry.song() && !secondary(*entry.song())) return;
        rows.push_back(static_cast<std::uint32_t>(i));
      });
    } else if (raw.size() < kParallelFilterMinimum) {
      passing(0, raw.size(), rows);
    } else {
      // Tests only read songs, which any thread may do: the second half of
      // the list is tested on a background thread while this one tests the
      // first.
      std::size_t const half = raw.size() / 2;
      std::vector<std::uint32_t> second;
      std::mutex mutex;
      std::condition_variable finished;
      bool done = false;
      Base::BackgroundExecutor::instance().addTask([&] {
        passing(half, raw.size(), second);
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        finished.notify_all();
      });
      passing(0, half, rows);
      std::unique_lock<std::mutex> lock(mutex);
      finished.wait(lock, [&done] { return done; });
      rows.insert(rows.end(), second.begin(), second.end());
    }
  } else {
    rows.resize(raw.size());
    std::iota(rows.begin(), rows.end(), 0u);
    // The raw keys when they are at hand; else made by the first sort.
    keys = rawKeys(true, &keysEpoch, nullptr, &table);
  }
  MutableSorted& view = *_sorted;
  if (view._source != source) {
    // A previous source that only this view held is released off the
    // reading thread, a little later.
    view._source.swap(source);
    releaseLater(source);
  }
  view._rows.swap(rows);
  view._keys = keys;
  view._table = table;
  view._keysEpoch = keys ? keysEpoch : 0;
  view._rawVersion = _unsorted->_version;
  view._sortedCount = 0;
  ++view._version;
  return true;
}

void SortedSongArray::setFilterPredicate(SongPredicate const& predicate) {
  {
    ViewLock lock(_sorted->_mutex);
    if (predicate == _filterPredicate) return;
    _filterPredicate = predicate;
  }
  filterChanged();
}

void SortedSongArray::setSecondaryFilterPredicate(SongPredicate const& predicate) {
  {
    ViewLock lock(_sorted->_mutex);
    _secondaryFilterPredicate = predicate;
  }
  filterChanged();
}

void SortedSongArray::refilterAndNotify() { filterChanged(); }

void SortedSongArray::filterChanged() {
  bool rebuilt;
  {
    ViewLock lock(_sorted->_mutex);
    rebuilt = filterRawLocked();
    _sorted->_sortedCount = 0;
    ++_sorted->_version;
  }
  // Marks every view over the raw list stale and tells all their listeners.
  std::int32_t before, after;
  {
    boost::unique_lock<boost::shared_mutex> raw(_unsorted->_mutex);
    before = _unsorted->_version++;
    after = _unsorted->_version;
  }
  {
    // This view was just built from the raw list as it was before the rise:
    // when no edit came between, it is current and need not be built again
    // at the next read (which would double the cost of every keystroke).
    ViewLock lock(_sorted->_mutex);
    if (rebuilt && _sorted->_rawVersion == before) _sorted->_rawVersion = after;
  }
  _unsorted->_readerMissed = false;
  _unsorted->_changed.signal();
}

void SortedSongArray::raiseRawVersionAndEmit() {
  {
    boost::unique_lock<boost::shared_mutex> raw(_unsorted->_mutex);
    ++_unsorted->_version;
  }
  _unsorted->_readerMissed = false;
  _unsorted->_changed.signal();
}

void SortedSongArray::emitIfAReaderMissed() {
  if (_unsorted->_readerMissed.exchange(false)) _unsorted->_changed.signal();
}

boost::shared_ptr<SongKeyList const> SortedSongArray::rawKeys(
    bool onlyIfCurrent, std::uint64_t* epoch,
    boost::shared_ptr<SongSearchColumn const>* search, TablePtr* table) const {
  return currentKeys(*_unsorted, onlyIfCurrent, epoch, search, table);
}

void SortedSongArray::refreshViewKeysLocked() const {
  MutableSorted& view = *_sorted;
  if (!view._source) return;
  std::vector<SongEntry> const& source = *view._source;
  if (view._keys && view._keys->size() == source.size() && view._keysEpoch != 0 &&
      view._keysEpoch == Base::ManagedObject::writeEpoch())
    return;
  {
    // The raw list's keys, made once and kept there, serve every sort of a
    // view built from its present entries; a filtered view takes them only
    // when they are current, rather than have every raw entry's made.
    boost::shared_lock<boost::shared_mutex> raw(_unsorted->_mutex, boost::defer_lock);
    if (raw.try_lock() && view._source == _unsorted->_entries) {
      bool const filtered = view._rows.size() != source.size();
      std::uint64_t epoch = 0;
      TablePtr table;
      KeysPtr const keys = rawKeys(filtered, &epoch, nullptr, &table);
      if (keys) {
        view._keys = keys;
        view._table = table;
        view._keysEpoch = epoch;
        return;
      }
    }
  }
  boost::shared_ptr<SongKeyList> made = boost::make_shared<SongKeyList>();
  view._keysEpoch = makeKeys(source, &view._rows, *made);
  view._keys = made;
  view._table.reset();
}

void SortedSongArray::wantOwnKeys(bool makeLater) const {
  std::atomic<bool>& wanted = _unsorted->_keysWanted;
  if (wanted.load(std::memory_order_relaxed) || wanted.exchange(true)) return;
  if (makeLater) makeListKeysLater(_unsorted);
}

bool SortedSongArray::tryReadLock(boost::shared_lock<boost::shared_mutex>& lock) const {
  if (lock.try_lock()) return true;
  _unsorted->_readerMissed = true;
  // The edit may have finished between the try and the mark, and looked
  // for the mark already: try once more.
  return lock.try_lock();
}

// ---- sorting ----

void SortedSongArray::setSortDescriptors(SortDescriptors const& descriptors) {
  ViewLock lock(_sorted->_mutex);
  if (descriptors == _sortDescriptors) return;
  _sortDescriptors = descriptors;
  std::uint64_t const wasSorted = _sorted->_sortedCount;
  _sorted->_sortedCount = 0;
  ++_sorted->_version;
  // Every new sort starts from raw order.
  if (wasSorted != 0) filterRawLocked();
}

void SortedSongArray::sortFiltered(std::uint64_t n) const {
  ViewLock lock(_sorted->_mutex);
  sortFilteredLocked(n);
}

void SortedSongArray::sortFilteredLocked(std::uint64_t n) const {
  MutableSorted& view = *_sorted;
  std::uint64_t const size = view._rows.size();
  std::uint64_t const blocks = (n + kSortBlock - 1) / kSortBlock;
  std::uint64_t const target = std::min(size, blocks * kSortBlock);
  if (view._sortedCount >= target) return;
  if (_sortDescriptors.empty()) return;
  if (isOwnOrderKey(_sortDescriptors.front().first) && keepsOwnOrder()) return;

  boost::shared_ptr<SongOrder> order = boost::make_shared<SongOrder>(_sortDescriptors);
  refreshViewKeysLocked();
  wantOwnKeys(true);
  SongOrder::Input input;
  input.entries = view._source->data();
  input.keys = view._keys.get();
  input.table = view._table.get();
  order->partialSortRows(input, view._rows, view._sortedCount, target);
  view._sortedCount = target;
  // The rows moved: an order computed in the background from their
  // earlier places must not be installed.
  ++view._version;
  if (target == size) return;  // already complete: nothing to do in the background

  // Keys that songs keep go along, and the sorted prefix stays; keys of
  // other songs are made again by the sort, which then orders every row.
  bool const keyed = view._keysEpoch != 0;
  RowsPtr const rows = boost::make_shared<std::vector<std::uint32_t>>(view._rows);
  KeysPtr const keys = keyed ? view._keys : KeysPtr();
  TablePtr const table = keyed ? view._table : TablePtr();
  SourcePtr const source = view._source;
  std::size_t const from = keyed ? target : 0;
  std::int32_t const version = view._version;
  ViewPtr const viewRef = _sorted;
  Base::BackgroundExecutor::instance().addTask(
      [viewRef, source, keys, table, rows, from, order, version] {
        sortInBackground(viewRef, source, keys, table, rows, from, order, version);
      });
}

std::vector<std::string> SortedSongArray::defaultSortOrder() {
  static char const* const desktop[] = {"relevance", "position", "artist", "year",
                                        "album", "disc", "track", "title"};
  static char const* const phone[] = {"relevance", "position", "title", "artist",
                                      "year", "album", "disc", "track"};
  boost::shared_ptr<IApp> app = IApp::instance();
  if (app && app->isPhone())
    return std::vector<std::string>(std::begin(phone), std::end(phone));
  return std::vector<std::string>(std::begin(desktop), std::end(desktop));
}

SortDescriptors SortedSongArray::sortDescriptorsForKey(std::string const& key,
                                                       bool ascending) {
  std::string const chosen = companionKey(key);
  std::vector<std::string> keys = defaultSortOrder();
  for (std::string& k : keys) k = companionKey(k);
  removeAll(keys, chosen);
  if (!chosen.empty()) {
    if (chosen == "disc") {
      removeAll(keys, "track");
      keys.insert(keys.begin(), "track");
    }
    keys.insert(keys.begin(), chosen);
    if (!isOwnOrderKey(chosen)) {
      removeAll(keys, "position");
      removeAll(keys, "relevance");
    }
  }
  if (chosen == "albumNorm") removeAll(keys, "artistNorm");

  SortDescriptors descriptors;
  for (std::size_t i = 0; i < keys.size(); ++i)
    descriptors.push_back(std::make_pair(keys[i], i == 0 ? ascending : true));
  return descriptors;
}

// ---- editing the raw list ----

std::uint32_t SortedSongArray::Unsorted::positionOf(std::string const& id) const {
  std::vector<SongEntry> const& entries = *_entries;
  if (!_entryIndexStale) return _entryIndex.find(id, entries);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].entryId() == id) return static_cast<std::uint32_t>(i);
  return SongEntryIndex::kAbsent;
}

SongEntryIndex& SortedSongArray::Unsorted::entryIndex() {
  if (_entryIndexStale) {
    _entryIndex.rebuild(*_entries);
    _entryIndexStale = false;
  }
  return _entryIndex;
}

// The edits themselves are RawListEdit's; the array tells the listeners
// once the edit has let the raw list go.

void SortedSongArray::mergeEntries(std::vector<SongEntry> const& entries,
                                   bool append, bool updateChanged) {
  bool const changed = RawListEdit(_unsorted).merge(entries, append, updateChanged);
  if (changed) {
    raiseRawVersionAndEmit();
  } else {
    emitIfAReaderMissed();
  }
}

bool SortedSongArray::adoptEntries(SortedSongArray const& source,
                                   std::vector<SongEntry> const& shown) {
  SourcePtr whole;
  std::int32_t sourceEdits;
  {
    boost::shared_lock<boost::shared_mutex> sourceRaw(source._unsorted->_mutex);
    whole = source._unsorted->_entries;
    sourceEdits = source._unsorted->_editVersion;
  }
  if (whole->size() != shown.size()) return false;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i].song() != (*whole)[i].song() || shown[i].entryId() != (*whole)[i].entryId())
      return false;
  }
  {
    boost::shared_lock<boost::shared_mutex> raw(_unsorted->_mutex);
    if (_unsorted->_entries == whole) {
      raw.unlock();
      // Already shared. An edit of the source that kept its entries (a
      // fetch that wrote the service's values into the songs held) still
      // changed what the rows show: told on. A search of the source is no
      // edit and stays silent.
      if (_adoptedEdits.exchange(sourceEdits) != sourceEdits) {
        raiseRawVersionAndEmit();
      } else {
        emitIfAReaderMissed();
      }
      return true;
    }
  }
  if (!RawListEdit(_unsorted).adopt(whole)) return false;
  _adoptedEdits = sourceEdits;
  raiseRawVersionAndEmit();
  return true;
}

void SortedSongArray::removeEntries(std::vector<SongEntry> const& entries) {
  RawListEdit(_unsorted).remove(entries);
  raiseRawVersionAndEmit();
}

void SortedSongArray::retainEntries(std::vector<SongEntry> const& entries) {
  RawListEdit(_unsorted).retain(entries);
  raiseRawVersionAndEmit();
}

bool SortedSongArray::moveEntries(std::vector<SongEntry> const& moved,
                                  SongEntry const& after, SongEntry const& before) {
  if (!RawListEdit(_unsorted).move(moved, after, before)) {
    emitIfAReaderMissed();
    return false;
  }
  raiseRawVersionAndEmit();
  return true;
}

}  // namespace Tulk
