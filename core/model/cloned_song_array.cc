/*
 * Gives the source to the base class for the list, and keeps its own reference for the two action
 * queries.
 */
#include "core/model/cloned_song_array.h"

namespace Tulk {

ClonedSongArray::ClonedSongArray(boost::shared_ptr<SortedSongArray> const& source)
    : SortedSongArray(source), _source(source) {}

std::vector<boost::shared_ptr<ISongIntent>> ClonedSongArray::songIntents(
    std::vector<SongEntry> const& selection, std::string const& column) const {
  // The selection goes over as it is, with no mapping of entries between the views.
  return _source->songIntents(selection, column);
}

std::vector<std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>>
ClonedSongArray::groupedSongIntents(std::vector<SongEntry> const& selection) const {
  return _source->groupedSongIntents(selection);
}

}  // namespace Tulk
