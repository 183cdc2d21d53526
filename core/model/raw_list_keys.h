// The sort and search keys of a raw song list (SortedSongArray::Unsorted):
// one SongKeys per entry, the search column and the key table built over
// them, made on demand or ahead of time in the background, and current
// while neither the list nor a stored song changed since.
//
// Thread safety: any thread. currentKeys needs the raw list locked (shared
// or exclusive) and takes the list's keys mutex itself; prepareKeys and
// makeListKeysLater return at once and work on background threads, holding
// the list only weakly.
#ifndef TULK_CORE_MODEL_RAW_LIST_KEYS_H_
#define TULK_CORE_MODEL_RAW_LIST_KEYS_H_

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/model/sorted_song_array.h"

namespace Tulk {

// Keys made now for entries, with the epoch at which they stay current (0
// when some song does not keep its keys, so that they never count as
// current). Only the entries at rows get keys when rows is given.
std::uint64_t makeKeys(std::vector<SongEntry> const& entries,
                       std::vector<std::uint32_t> const* rows, SongKeyList& keys);

// The raw entries' keys, made when not current; or, when onlyIfCurrent,
// null rather than made. With search and table, also their search column
// and key table. The raw list must be locked (shared or exclusive).
boost::shared_ptr<SongKeyList const> currentKeys(
    SortedSongArray::Unsorted& raw, bool onlyIfCurrent, std::uint64_t* epoch,
    boost::shared_ptr<SongSearchColumn const>* search,
    boost::shared_ptr<SongKeyTable const>* table);

// Makes the keys of songs new to a list off the editing thread, and then,
// when they are wanted, the list's own keys, search column and key table,
// so that the first sort or keystroke finds them.
void prepareKeys(boost::shared_ptr<SortedSongArray::Unsorted> const& list,
                 std::vector<SongEntry>&& entries);

// Has the list's own keys, search column and key table made in the
// background, unless a preparation that will make them is queued.
void makeListKeysLater(boost::shared_ptr<SortedSongArray::Unsorted> const& list);

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_RAW_LIST_KEYS_H_
