/*
 * Reduces entries to songs, one for each entry, so repeated songs reach apply repeated.
 */
#include "core/model/i_song_intent.h"

namespace Tulk {

void ISongNoIndexIntent::applyToEntries(std::vector<SongEntry> const& entries) {
  std::vector<boost::shared_ptr<ISong>> songs;
  songs.reserve(entries.size());
  for (SongEntry const& entry : entries) songs.push_back(entry.song());
  apply(songs);
}

}  // namespace Tulk
