#include "core/model/sorted_song_array.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <iterator>
#include <unordered_map>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <boost/thread/lock_guard.hpp>

#include "core/contracts/i_app.h"
#include "core/base/background_executor.h"
#include "core/store/managed_object.h"
#include "core/base/default_executor.h"
#include "core/model/delayed_release.h"
#include "core/model/persistent_song.h"
#include "core/model/song_keys.h"
#include "core/model/song_order.h"

namespace Tulk {

namespace {

typedef boost::shared_ptr<SortedSongArray::MutableSorted> ViewPtr;
typedef boost::shared_ptr<std::vector<SongEntry>> EntriesPtr;
typedef boost::shared_ptr<SongKeyList const> KeyOwnerPtr;
typedef boost::shared_ptr<SongKeyRows> RowsPtr;

// Keys made now, with the epoch at which they stay current (0 when some
// song does not keep its keys, so that they never count as current).
std::uint64_t makeKeys(std::vector<SongEntry> const& entries, SongKeyList& keys) {
  std::uint64_t const epoch = Base::ManagedObject::writeEpoch();
  bool kept = true;
  keys.clear();
  keys.reserve(entries.size());
  for (SongEntry const& entry : entries) {
    keys.push_back(entry.song() ? SongKeys::of(*entry.song()) : boost::shared_ptr<SongKeys const>());
    if (keys.back() && !keys.back()->kept()) kept = false;
  }
  return kept ? epoch : 0;
}

void rowsOf(SongKeyList const& keys, SongKeyRows& rows) {
  rows.clear();
  rows.reserve(keys.size());
  for (auto const& key : keys) rows.push_back(key.get());
}

// Lets a large vector go on a background thread a little later: dropping
// thousands of song references costs the reader nothing.
template <typename T>
void releaseLater(std::vector<T>& items) {
  if (items.empty()) return;
  boost::shared_ptr<std::vector<T>> previous = boost::make_shared<std::vector<T>>();
  previous->swap(items);
  DelayedRelease::instance().release(previous, std::chrono::milliseconds(500));
}

// Versions only rise; the difference keeps the test right across a wrap.
bool isNewer(std::int32_t version, std::int32_t than) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(version) -
                                   static_cast<std::uint32_t>(than)) > 0;
}

void installSorted(ViewPtr const& view, EntriesPtr const& sorted, RowsPtr const& keys,
                   KeyOwnerPtr const& keyOwner, std::uint64_t keysEpoch,
                   std::int32_t version) {
  boost::unique_lock<boost::recursive_mutex> lock(view->_mutex);
  // A result computed from an older view is never installed.
  if (view->_version != version) return;
  view->_entries.swap(*sorted);
  view->_keys.swap(*keys);
  view->_keyOwner = keyOwner;
  view->_keysEpoch = keysEpoch;
  view->_rawCopy = false;
  view->_sortedCount = view->_entries.size();
  ++view->_version;
  lock.unlock();
  sorted->clear();
  keys->clear();
}

// Sorts a copy of the view's entries (with their keys when known).
void sortInBackground(ViewPtr const& view, EntriesPtr const& copy, RowsPtr const& keys,
                      KeyOwnerPtr const& keyOwner, std::uint64_t keysEpoch,
                      boost::shared_ptr<SongOrder> const& order, std::int32_t version) {
  order->sort(*copy, keys->empty() ? nullptr : keys.get());
  Base::MainExecutor::instance().addTask([view, copy, keys, keyOwner, keysEpoch, version] {
    installSorted(view, copy, keys, keyOwner, keysEpoch, version);
  });
}

// Puts the view in the order of permutation (made from its keys at version).
void installOrder(ViewPtr const& view, std::vector<std::uint32_t> const& permutation,
                  std::int32_t version) {
  boost::unique_lock<boost::recursive_mutex> lock(view->_mutex);
  if (view->_version != version || view->_entries.size() != permutation.size()) return;
  std::vector<SongEntry> entries;
  entries.reserve(permutation.size());
  for (std::uint32_t i : permutation) entries.push_back(std::move(view->_entries[i]));
  view->_entries.swap(entries);
  if (view->_keys.size() == permutation.size()) {
    SongKeyRows keys;
    keys.reserve(permutation.size());
    for (std::uint32_t i : permutation) keys.push_back(view->_keys[i]);
    view->_keys.swap(keys);
  }
  view->_rawCopy = false;
  view->_sortedCount = view->_entries.size();
  ++view->_version;
}

// Sorts by the view's keys alone: only the order comes back, so the
// entries are neither copied nor handed between threads.
void sortKeysInBackground(ViewPtr const& view, RowsPtr const& keys, KeyOwnerPtr const& keyOwner,
                          boost::shared_ptr<SongOrder> const& order, std::int32_t version) {
  boost::shared_ptr<std::vector<std::uint32_t>> permutation =
      boost::make_shared<std::vector<std::uint32_t>>(
          order->sortedOrder(keys->data(), keys->size()));
  Base::MainExecutor::instance().addTask([view, permutation, keyOwner, version] {
    installOrder(view, *permutation, version);
  });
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

// The raw entries' keys, made when not current; or, when onlyIfCurrent,
// null rather than made. With search, also their search column. The raw
// list must be locked (shared or exclusive).
boost::shared_ptr<SongKeyList const> currentKeys(
    SortedSongArray::Unsorted& raw, bool onlyIfCurrent, std::uint64_t* epoch,
    boost::shared_ptr<SongSearchColumn const>* search) {
  std::lock_guard<std::mutex> lock(raw._keysMutex);
  bool const current = raw._keys && raw._keysVersion == raw._editVersion &&
                       raw._keys->size() == raw._entries.size() &&
                       raw._keysEpoch != 0 && raw._keysEpoch == Base::ManagedObject::writeEpoch();
  if (!current) {
    if (onlyIfCurrent) return boost::shared_ptr<SongKeyList const>();
    boost::shared_ptr<SongKeyList> keys = boost::make_shared<SongKeyList>();
    raw._keysEpoch = makeKeys(raw._entries, *keys);
    raw._keysVersion = raw._editVersion;
    raw._keys = keys;
    raw._search.reset();
  }
  if (search) {
    if (!raw._search) raw._search = boost::make_shared<SongSearchColumn const>(*raw._keys);
    *search = raw._search;
  }
  *epoch = raw._keysEpoch;
  return raw._keys;
}

// Makes the keys of songs new to a list off the editing thread, and then
// the list's own keys and search column, so that the first sort or
// keystroke finds them.
void prepareKeys(boost::shared_ptr<SortedSongArray::Unsorted> const& list,
                 std::vector<SongEntry>&& entries) {
  if (entries.empty()) return;
  boost::shared_ptr<std::vector<SongEntry>> added =
      boost::make_shared<std::vector<SongEntry>>(std::move(entries));
  boost::weak_ptr<SortedSongArray::Unsorted> const weakList = list;
  ++list->_pendingPreparations;
  Base::BackgroundExecutor::instance().addTask([added, weakList] {
    SongKeys::prepare(*added);
    boost::shared_ptr<SortedSongArray::Unsorted> const raw = weakList.lock();
    // Only the last of a burst of preparations (a list filling page by
    // page) makes the list's keys.
    if (!raw || --raw->_pendingPreparations != 0) return;
    boost::shared_lock<boost::shared_mutex> lock(raw->_mutex);
    // Songs of other kinds would be read here, and their keys made again at
    // every use anyway.
    for (SongEntry const& entry : raw->_entries)
      if (entry.song() && !dynamic_cast<PersistentSong const*>(entry.song().get())) return;
    std::uint64_t epoch = 0;
    boost::shared_ptr<SongSearchColumn const> search;
    currentKeys(*raw, false, &epoch, &search);
  });
}

// The raw entries at rows, in order. Each copy takes a reference to a song
// that is seldom in the cache: a large result is copied by two threads.
void copyRows(std::vector<SongEntry> const& raw, std::vector<std::uint32_t> const& rows,
              std::vector<SongEntry>& out) {
  out.resize(rows.size());
  auto copy = [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) out[k] = raw[rows[k]];
  };
  if (rows.size() < SortedSongArray::kParallelFilterMinimum / 2) {
    copy(0, rows.size());
    return;
  }
  std::size_t const half = rows.size() / 2;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  Base::BackgroundExecutor::instance().addTask([&] {
    copy(half, rows.size());
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    finished.notify_all();
  });
  copy(0, half);
  std::unique_lock<std::mutex> lock(mutex);
  finished.wait(lock, [&done] { return done; });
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
  if (stale) filterRawLocked();
}

std::vector<SongEntry> const& SortedSongArray::sortedSongs(std::uint64_t n) const {
  ViewLock lock(_sorted->_mutex);
  refreshIfStaleLocked();
  sortFilteredLocked(n);
  return _sorted->_entries;
}

std::uint64_t SortedSongArray::count() const {
  ViewLock lock(_sorted->_mutex);
  return sortedSongs(0).size();
}

bool SortedSongArray::contains(SongEntry const& entry) const {
  ViewLock lock(_sorted->_mutex);
  std::vector<SongEntry> const& view = sortedSongs(0);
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
  if (index >= _sorted->_entries.size()) return SongEntry();
  sortFilteredLocked(index + 1);
  return _sorted->_entries[index];
}

std::int64_t SortedSongArray::indexOf(SongEntry const& entry) const {
  ViewLock lock(_sorted->_mutex);
  refreshIfStaleLocked();
  sortFilteredLocked(_sorted->_entries.size());
  std::vector<SongEntry> const& view = _sorted->_entries;
  for (std::size_t i = 0; i < view.size(); ++i)
    if (view[i].entryId() == entry.entryId()) return static_cast<std::int64_t>(i);
  return -1;
}

std::vector<SongEntry> SortedSongArray::allEntries() const {
  boost::shared_lock<boost::shared_mutex> raw(_unsorted->_mutex);
  return _unsorted->_entries;
}

std::vector<SongEntry> SortedSongArray::entriesCopy() const {
  ViewLock lock(_sorted->_mutex);
  return sortedSongs(0);
}

std::vector<SongEntry> const& SortedSongArray::entries() const {
  return sortedSongs(0);
}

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
  std::vector<SongEntry> const& raw = _unsorted->_entries;

  if (filtered) {
    // Analysing predicates always see the whole raw list.
    primary.analyze(raw);
    secondary.analyze(raw);
    // A search reads the songs' folded texts (kept with their keys, and
    // laid out one after another in the raw list's search column), not the
    // songs' values.
    std::vector<std::string> words;
    unsigned const quickMask = quickSearchMask(primary, &words);
    std::uint64_t keysEpoch = 0;
    boost::shared_ptr<SongSearchColumn const> search;
    boost::shared_ptr<SongKeyList const> const rawKeyList =
        quickMask ? rawKeys(false, &keysEpoch, &search) : boost::shared_ptr<SongKeyList const>();
    std::vector<SongEntry> shown;
    // With the keys at hand, the view gets the shown entries' keys too.
    SongKeyRows shownKeys;
    auto passing = [&](std::size_t begin, std::size_t end, std::vector<SongEntry>& out) {
      for (std::size_t i = begin; i < end; ++i) {
        SongEntry const& entry = raw[i];
        if (entry.song() && !(primary(*entry.song()) && secondary(*entry.song()))) continue;
        out.push_back(entry);
      }
    };
    if (rawKeyList) {
      SongKeyList const& keys = *rawKeyList;
      bool const secondaryTest = secondary.isSet();
      std::vector<std::uint32_t> rows;
      search->forEachMatch(words, quickMask, [&](std::size_t i) {
        SongEntry const& entry = raw[i];
        if (secondaryTest && entry.song() && !secondary(*entry.song())) return;
        rows.push_back(static_cast<std::uint32_t>(i));
      });
      shownKeys.reserve(rows.size());
      for (std::uint32_t i : rows) shownKeys.push_back(keys[i].get());
      copyRows(raw, rows, shown);
    } else if (raw.size() < kParallelFilterMinimum) {
      passing(0, raw.size(), shown);
    } else {
      // Tests only read songs, which any thread may do: the second half of
      // a large list is tested on a background thread meanwhile. The raw
      // lock stays held here until both halves are done.
      std::size_t const half = raw.size() / 2;
      std::vector<SongEntry> second;
      std::mutex mutex;
      std::condition_variable finished;
      bool done = false;
      Base::BackgroundExecutor::instance().addTask([&] {
        passing(half, raw.size(), second);
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        finished.notify_all();
      });
      passing(0, half, shown);
      std::unique_lock<std::mutex> lock(mutex);
      finished.wait(lock, [&done] { return done; });
      shown.insert(shown.end(), second.begin(), second.end());
    }
    _sorted->_entries.swap(shown);
    releaseLater(shown);
    _sorted->_keys.swap(shownKeys);
    _sorted->_keyOwner = rawKeyList;
    _sorted->_rawCopy = false;
    _sorted->_keysEpoch = rawKeyList ? keysEpoch : 0;
  } else {
    // A large previous view is released off the reading thread, a little
    // later, so that dropping the last song references costs the reader
    // nothing.
    releaseLater(_sorted->_entries);
    _sorted->_entries = raw;
    // The raw keys when they are at hand; else made by the first sort.
    std::uint64_t keysEpoch = 0;
    boost::shared_ptr<SongKeyList const> const current = rawKeys(true, &keysEpoch);
    if (current) {
      rowsOf(*current, _sorted->_keys);
      _sorted->_keysEpoch = keysEpoch;
    } else {
      _sorted->_keys.clear();
      _sorted->_keysEpoch = 0;
    }
    _sorted->_keyOwner = current;
    _sorted->_rawCopy = true;
  }
  _sorted->_rawVersion = _unsorted->_version;
  _sorted->_sortedCount = 0;
  ++_sorted->_version;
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
    boost::shared_ptr<SongSearchColumn const>* search) const {
  return currentKeys(*_unsorted, onlyIfCurrent, epoch, search);
}

void SortedSongArray::refreshViewKeysLocked() const {
  MutableSorted& view = *_sorted;
  if (view._keys.size() == view._entries.size() && view._keysEpoch != 0 &&
      view._keysEpoch == Base::ManagedObject::writeEpoch())
    return;
  if (view._rawCopy) {
    // The raw list's keys, made once and kept there, serve every new sort
    // order of this view (each starts from raw order).
    boost::shared_lock<boost::shared_mutex> raw(_unsorted->_mutex, boost::defer_lock);
    if (raw.try_lock() && view._rawVersion == _unsorted->_version &&
        view._entries.size() == _unsorted->_entries.size()) {
      std::uint64_t epoch = 0;
      boost::shared_ptr<SongKeyList const> const keys = rawKeys(false, &epoch);
      rowsOf(*keys, view._keys);
      view._keyOwner = keys;
      view._keysEpoch = epoch;
      return;
    }
  }
  boost::shared_ptr<SongKeyList> made = boost::make_shared<SongKeyList>();
  view._keysEpoch = makeKeys(view._entries, *made);
  rowsOf(*made, view._keys);
  view._keyOwner = made;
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
  std::uint64_t const size = view._entries.size();
  std::uint64_t const blocks = (n + kSortBlock - 1) / kSortBlock;
  std::uint64_t const target = std::min(size, blocks * kSortBlock);
  if (view._sortedCount >= target) return;
  if (_sortDescriptors.empty()) return;
  if (isOwnOrderKey(_sortDescriptors.front().first) && keepsOwnOrder()) return;

  boost::shared_ptr<SongOrder> order = boost::make_shared<SongOrder>(_sortDescriptors);
  refreshViewKeysLocked();
  order->partialSort(view._entries, view._sortedCount, target, &view._keys);
  view._rawCopy = false;
  view._sortedCount = target;
  // The entries moved: an order computed in the background from their
  // earlier places must not be installed.
  ++view._version;
  if (target == size) return;  // already complete: nothing to do in the background

  // Keys that songs keep go along; others are made again by the sort.
  std::uint64_t const keysEpoch = view._keysEpoch;
  bool const keyed = keysEpoch != 0 && view._keys.size() == size;
  RowsPtr keys = keyed ? boost::make_shared<SongKeyRows>(view._keys)
                       : boost::make_shared<SongKeyRows>();
  KeyOwnerPtr const keyOwner = keyed ? view._keyOwner : KeyOwnerPtr();
  std::int32_t const version = view._version;
  ViewPtr const viewRef = _sorted;
  if (keyed && order->keysSuffice()) {
    Base::BackgroundExecutor::instance().addTask([viewRef, keys, keyOwner, order, version] {
      sortKeysInBackground(viewRef, keys, keyOwner, order, version);
    });
    return;
  }
  EntriesPtr copy = boost::make_shared<std::vector<SongEntry>>(view._entries);
  Base::BackgroundExecutor::instance().addTask(
      [viewRef, copy, keys, keyOwner, keysEpoch, order, version] {
        sortInBackground(viewRef, copy, keys, keyOwner, keysEpoch, order, version);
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

void SortedSongArray::mergeEntries(std::vector<SongEntry> const& entries,
                                   bool append, bool updateChanged) {
  bool changed = false;
  {
    boost::unique_lock<boost::shared_mutex> raw(_unsorted->_mutex);
    std::vector<SongEntry>& list = _unsorted->_entries;
    std::set<SongEntry>& set = _unsorted->_entrySet;
    if (!append) {
      list.clear();
      set.clear();
      changed = true;
    }
    // Positions by entry id, built only when an entry is first replaced.
    std::unordered_map<std::string, std::size_t> positions;
    std::vector<SongEntry> added;
    bool positionsBuilt = false;
    for (SongEntry const& entry : entries) {
      std::set<SongEntry>::iterator found = set.find(entry);
      if (found == set.end()) {
        set.insert(entry);
        list.push_back(entry);
        if (positionsBuilt) positions[entry.entryId()] = list.size() - 1;
        added.push_back(entry);
        changed = true;
        continue;
      }
      if (!updateChanged) continue;
      boost::shared_ptr<ISong> const& given = entry.song();
      boost::shared_ptr<ISong> const& stored = found->song();
      bool differs = given && stored ? !given->hasSameValues(*stored) : given != stored;
      if (!differs) continue;
      if (!positionsBuilt) {
        for (std::size_t i = 0; i < list.size(); ++i) positions[list[i].entryId()] = i;
        positionsBuilt = true;
      }
      std::set<SongEntry>::iterator hint = set.erase(found);
      set.insert(hint, entry);
      list[positions[entry.entryId()]] = entry;
      added.push_back(entry);
      changed = true;
    }
    // In the same hold as the change: keys of the old entries must never
    // count as the new entries' keys.
    if (changed) ++_unsorted->_editVersion;
    prepareKeys(_unsorted, std::move(added));
  }
  if (changed) {
    raiseRawVersionAndEmit();
  } else {
    emitIfAReaderMissed();
  }
}

void SortedSongArray::removeEntries(std::vector<SongEntry> const& entries) {
  {
    boost::unique_lock<boost::shared_mutex> raw(_unsorted->_mutex);
    std::set<std::string> doomed;
    for (SongEntry const& entry : entries) {
      if (_unsorted->_entrySet.erase(entry) > 0) doomed.insert(entry.entryId());
    }
    if (!doomed.empty()) {
      std::vector<SongEntry>& list = _unsorted->_entries;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&doomed](SongEntry const& e) {
                                  return doomed.count(e.entryId()) > 0;
                                }),
                 list.end());
    }
    ++_unsorted->_editVersion;
  }
  raiseRawVersionAndEmit();
}

void SortedSongArray::retainEntries(std::vector<SongEntry> const& entries) {
  {
    boost::unique_lock<boost::shared_mutex> raw(_unsorted->_mutex);
    std::vector<SongEntry> kept(entries);
    std::sort(kept.begin(), kept.end());
    std::vector<SongEntry> doomed;
    std::set_difference(_unsorted->_entrySet.begin(), _unsorted->_entrySet.end(),
                        kept.begin(), kept.end(), std::back_inserter(doomed));
    if (!doomed.empty()) {
      std::set<std::string> doomedIds;
      for (SongEntry const& entry : doomed) {
        _unsorted->_entrySet.erase(entry);
        doomedIds.insert(entry.entryId());
      }
      std::vector<SongEntry>& list = _unsorted->_entries;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&doomedIds](SongEntry const& e) {
                                  return doomedIds.count(e.entryId()) > 0;
                                }),
                 list.end());
    }
    ++_unsorted->_editVersion;
  }
  raiseRawVersionAndEmit();
}

bool SortedSongArray::moveEntries(std::vector<SongEntry> const& moved,
                                  SongEntry const& after, SongEntry const& before) {
  bool const done = [&] {
    boost::unique_lock<boost::shared_mutex> raw(_unsorted->_mutex);
    std::vector<SongEntry>& list = _unsorted->_entries;
    std::set<SongEntry> const& present = _unsorted->_entrySet;
    bool const useAfter = after.valid();
    bool const useBefore = !useAfter && before.valid();
    if (useAfter && !present.count(after)) return false;
    if (useBefore && !present.count(before)) return false;
    if (list.empty()) return false;

    std::set<std::string> movedIds;
    for (SongEntry const& entry : moved) movedIds.insert(entry.entryId());
    auto stays = [&movedIds](SongEntry const& e) { return !movedIds.count(e.entryId()); };

    // The anchor, as the nearest entry that stays: an anchor that is itself
    // moved would otherwise carry the block to the end of the list.
    std::ptrdiff_t anchor = -1;
    if (useAfter || useBefore) {
      std::string const& anchorId = useAfter ? after.entryId() : before.entryId();
      std::ptrdiff_t i = 0;
      while (list[static_cast<std::size_t>(i)].entryId() != anchorId) ++i;
      if (useAfter) {
        while (i >= 0 && !stays(list[static_cast<std::size_t>(i)])) --i;
      } else {
        std::ptrdiff_t const end = static_cast<std::ptrdiff_t>(list.size());
        while (i < end && !stays(list[static_cast<std::size_t>(i)])) ++i;
      }
      anchor = i;
    }

    std::vector<SongEntry> staying, block;
    for (SongEntry const& entry : list) (stays(entry) ? staying : block).push_back(entry);
    if (block.empty()) return false;

    // Where the block goes among the staying entries.
    std::size_t insertAt = staying.size();
    if (useAfter || useBefore) {
      // Staying entries in front of the anchor's place in the old list.
      std::size_t stayingBefore = 0;
      std::size_t const limit = static_cast<std::size_t>(std::max<std::ptrdiff_t>(anchor, 0));
      for (std::size_t i = 0; i < limit && i < list.size(); ++i)
        if (stays(list[i])) ++stayingBefore;
      if (useAfter) {
        // After the anchor itself; -1 (nothing stays in front) means first.
        insertAt = anchor < 0 ? 0 : stayingBefore + 1;
      } else {
        // In front of the anchor; past the end means last.
        insertAt = stayingBefore;
      }
    }
    staying.insert(staying.begin() + static_cast<std::ptrdiff_t>(insertAt), block.begin(),
                   block.end());
    list.swap(staying);
    ++_unsorted->_editVersion;
    return true;
  }();
  if (!done) {
    emitIfAReaderMissed();
    return false;
  }
  raiseRawVersionAndEmit();
  return true;
}

}  // namespace Tulk
