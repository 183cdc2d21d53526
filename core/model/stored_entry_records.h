// The records behind a stored list's entries. An entry removed by the user
// leaves the store at once, whatever still holds its song: the song may
// live on (playing, selected, in a list not yet recalculated), and a record
// deleted only when its song goes would outlive the edit, and the process.
//
// Thread safety: any thread; the removal is queued on the store's executor.
#ifndef TULK_CORE_MODEL_STORED_ENTRY_RECORDS_H_
#define TULK_CORE_MODEL_STORED_ENTRY_RECORDS_H_

#include <string>
#include <vector>

#include "core/model/song_entry.h"

namespace Tulk {

// Queues the removal of the stored record of every entry whose song is a
// stored song filed under the list listId ("all" for the library); songs
// of other lists and in-memory songs are left alone.
void removeStoredRecords(std::vector<SongEntry> const& entries, std::string const& listId);

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_STORED_ENTRY_RECORDS_H_
