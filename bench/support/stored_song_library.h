// A library of songs with realistic text, as the store holds them: titles,
// artists and albums from a small vocabulary with articles and accents,
// artists and albums shared between songs, and dates added spread over ten
// years. The same count gives the same songs in every run.
//
// Thread safety: make on one thread; the songs are then read-only.

#ifndef TULK_BENCH_SUPPORT_STORED_SONG_LIBRARY_H_
#define TULK_BENCH_SUPPORT_STORED_SONG_LIBRARY_H_

#include <cstddef>
#include <vector>

#include "core/model/song_entry.h"

namespace Tulk {

// count songs, each a stored record's attributes read through the store.
// Sets up the global locale the songs' sort keys need.
std::vector<SongEntry> makeStoredSongLibrary(std::size_t count);

}  // namespace Tulk

#endif  // TULK_BENCH_SUPPORT_STORED_SONG_LIBRARY_H_
