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
// the list's order. Additions and new playlists show their songs under
// stand-in entry ids; one the service answered under the ids it gave, none
// that the list holds already. Other kinds change nothing here.
std::vector<SongEntry> replayListEdits(std::vector<SongEntry> list,
                                       std::vector<JournalEntry> const& edits);
// A single edit of replayListEdits.
void applyListEdit(std::vector<SongEntry>& list, JournalEntry const& edit);
// The anchors of a move about to be made on list. A given anchor that is
// itself among the moved entries stands for the nearest entry that stays
// (the after anchor for the one in front of it, the before anchor for the
// one behind it): the list moves it so, but the replay and the service see
// the list with the moved entries taken out, where it names nothing. Such
// anchors come back as the staying entries on either side of the block's
// new place (an empty entry at an end of the list), which every reader
// places alike; anchors that name no moved entry come back as given.
struct MoveAnchors {
  SongEntry after;
  SongEntry before;
};
MoveAnchors resolveMoveAnchors(std::vector<SongEntry> const& list,
                               std::vector<SongEntry> const& moved, SongEntry const& after,
                               SongEntry const& before);
// The name of the last waiting rename (or of the new playlist), else the
// base name.
std::string replayName(std::string const& name, std::vector<JournalEntry> const& edits);

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_PLAYLIST_EDIT_REPLAY_H_
