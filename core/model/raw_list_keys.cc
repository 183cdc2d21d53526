#include "core/model/raw_list_keys.h"

#include <mutex>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "core/base/background_executor.h"
#include "core/model/persistent_song.h"
#include "core/model/song_keys.h"
#include "core/store/managed_object.h"

namespace Tulk {

namespace {

// The list's own keys, search column and key table, made now when its
// songs keep their keys.
void makeListKeys(SortedSongArray::Unsorted& raw) {
  boost::shared_lock<boost::shared_mutex> lock(raw._mutex);
  // Songs of other kinds would be read here, and their keys made again at
  // every use anyway.
  for (SongEntry const& entry : *raw._entries)
    if (entry.song() && !dynamic_cast<PersistentSong const*>(entry.song().get())) return;
  std::uint64_t epoch = 0;
  boost::shared_ptr<SongSearchColumn const> search;
  boost::shared_ptr<SongKeyTable const> table;
  // The key table first, in a hold of its own: a list just filled is
  // sorted for its first paint before anyone types.
  currentKeys(raw, false, &epoch, nullptr, &table);
  currentKeys(raw, false, &epoch, &search, nullptr);
}

}  // namespace

std::uint64_t makeKeys(std::vector<SongEntry> const& entries,
                       std::vector<std::uint32_t> const* rows, SongKeyList& keys) {
  std::uint64_t const epoch = Base::ManagedObject::writeEpoch();
  bool kept = true;
  keys.assign(entries.size(), boost::shared_ptr<SongKeys const>());
  auto make = [&](std::size_t i) {
    if (!entries[i].song()) return;
    keys[i] = SongKeys::of(*entries[i].song());
    if (!keys[i]->kept()) kept = false;
  };
  if (rows) {
    for (std::uint32_t i : *rows) make(i);
  } else {
    for (std::size_t i = 0; i < entries.size(); ++i) make(i);
  }
  return kept ? epoch : 0;
}

boost::shared_ptr<SongKeyList const> currentKeys(
    SortedSongArray::Unsorted& raw, bool onlyIfCurrent, std::uint64_t* epoch,
    boost::shared_ptr<SongSearchColumn const>* search, boost::shared_ptr<SongKeyTable const>* table) {
  std::lock_guard<std::mutex> lock(raw._keysMutex);
  bool const current = raw._keys && raw._keysVersion == raw._editVersion &&
                       raw._keys->size() == raw._entries->size() &&
                       raw._keysEpoch != 0 && raw._keysEpoch == Base::ManagedObject::writeEpoch();
  if (!current) {
    if (onlyIfCurrent) return boost::shared_ptr<SongKeyList const>();
    boost::shared_ptr<SongKeyList> keys = boost::make_shared<SongKeyList>();
    raw._keysEpoch = makeKeys(*raw._entries, nullptr, *keys);
    raw._keysVersion = raw._editVersion;
    raw._keys = keys;
    raw._search.reset();
    raw._table.reset();
  }
  if (search) {
    if (!raw._search) raw._search = boost::make_shared<SongSearchColumn const>(*raw._keys);
    *search = raw._search;
  }
  if (table) {
    if (!raw._table) {
      // The columns of the order every list starts in are laid out here, off
      // the first paint; others when a sort first reads them.
      std::vector<std::string> keys;
      for (auto const& descriptor : SortedSongArray::sortDescriptorsForKey(std::string(), true))
        keys.push_back(descriptor.first);
      raw._table = boost::make_shared<SongKeyTable const>(raw._keys, SongKeyTable::columnsOf(keys));
    }
    *table = raw._table;
  }
  *epoch = raw._keysEpoch;
  return raw._keys;
}

void prepareKeys(boost::shared_ptr<SortedSongArray::Unsorted> const& list,
                 std::vector<SongEntry>&& entries) {
  if (entries.empty()) return;
  boost::weak_ptr<SortedSongArray::Unsorted> const weakList = list;
  ++list->_pendingPreparations;
  // On the one preparation queue: songs whose keys were queued there as
  // they were read have them by the time this runs.
  SongKeys::prepareInBackground(std::move(entries), [weakList] {
    boost::shared_ptr<SortedSongArray::Unsorted> const raw = weakList.lock();
    // Only the last of a burst of preparations (a list filling page by
    // page) makes the list's keys.
    if (!raw || --raw->_pendingPreparations != 0 || !raw->_keysWanted) return;
    makeListKeys(*raw);
  });
}

void makeListKeysLater(boost::shared_ptr<SortedSongArray::Unsorted> const& list) {
  if (list->_pendingPreparations.load() != 0) return;
  boost::weak_ptr<SortedSongArray::Unsorted> const weakList = list;
  Base::BackgroundExecutor::instance().addTask([weakList] {
    boost::shared_ptr<SortedSongArray::Unsorted> const raw = weakList.lock();
    if (raw) makeListKeys(*raw);
  });
}

}  // namespace Tulk
