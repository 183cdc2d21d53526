// The song entries being dragged from the song table, kept for the drop
// target (a sidebar playlist or the table itself). Nothing clears them: they
// stay until the next drag.
//
// Main thread only; no lock.
#ifndef TULK_CORE_MODEL_DRAG_MANAGER_H_
#define TULK_CORE_MODEL_DRAG_MANAGER_H_

#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/model/song_array.h"
#include "core/model/song_entry.h"

namespace Tulk {

class DragManager {
 public:
  DragManager() {}

  void setDraggedSongs(boost::shared_ptr<ISongArray> const& source,
                       std::vector<SongEntry> const& songs) {
    _songs = songs;
    _source = source;
  }
  std::vector<SongEntry>& draggedSongs() { return _songs; }

 private:
  boost::weak_ptr<ISongArray> _source;
  std::vector<SongEntry> _songs;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_DRAG_MANAGER_H_
