// A second view of another array's raw list, with its own filters and sort
// order; it keeps the source alive and offers the source's actions.
//
// Thread safety: that of SortedSongArray.
#ifndef TULK_CORE_MODEL_CLONED_SONG_ARRAY_H_
#define TULK_CORE_MODEL_CLONED_SONG_ARRAY_H_

#include "core/model/sorted_song_array.h"

namespace Tulk {

class ClonedSongArray : public SortedSongArray {
 public:
  explicit ClonedSongArray(boost::shared_ptr<SortedSongArray> const& source);

  std::vector<boost::shared_ptr<ISongIntent>> songIntents(
      std::vector<SongEntry> const& selection,
      std::string const& column) const override;
  std::vector<std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>>
  groupedSongIntents(std::vector<SongEntry> const& selection) const override;

 private:
  boost::shared_ptr<SortedSongArray> _source;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_CLONED_SONG_ARRAY_H_
