// What a playlist shows: the list and name the service last gave, with the
// waiting edits of the journal applied in order, each as the service
// applies it. Pure functions.
#ifndef TULK_CORE_MODEL_PLAYLIST_EDIT_REPLAY_H_
#define TULK_CORE_MODEL_PLAYLIST_EDIT_REPLAY_H_

#include <string>
#include <vector>

#include "core/model/journal_entry.h"
#include "core/model/song_entry.h"

namespace Tulk {

// Removals drop their entries; a move puts the moved entries that are in
// the list right after the after entry when it is in the list and given,
// else right before the before entry when that is, else at the end, in
// the list's order. Additions show only once the service has given their
// entries, so they change nothing here; other kinds neither.
std::vector<SongEntry> replayListEdits(std::vector<SongEntry> list,
                                       std::vector<JournalEntry> const& edits);
// A single edit of replayListEdits.
void applyListEdit(std::vector<SongEntry>& list, JournalEntry const& edit);
// The name of the last waiting rename (or of the new playlist), else the
// base name.
std::string replayName(std::string const& name, std::vector<JournalEntry> const& edits);

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_PLAYLIST_EDIT_REPLAY_H_
