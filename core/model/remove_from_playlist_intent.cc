/*
 * Passes the entries unfiltered to the playlist given at construction.
 */
#include "core/model/remove_from_playlist_intent.h"

#include "core/model/i_playlist.h"

namespace Tulk {

void RemoveFromPlaylistIntent::applyToEntries(std::vector<SongEntry> const& entries) {
  _playlist->removeSongs(entries);
}

}  // namespace Tulk
