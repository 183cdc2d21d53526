// One edit of a raw song list (SortedSongArray::Unsorted), the list shared
// by an array and its clones: merging, adopting, removing, retaining and
// moving entries. The edit holds the list's lock exclusively from its
// making to its end; the array that made it raises the list's version and
// emits the change signal once it has ended, so that no listener runs with
// the lock held.
//
// Each operation keeps the entry index and the edit version in step with
// the entries and queues the keys of songs new to the list (prepareKeys).
// A view may still read the entries an edit found: they are changed in
// place only while nothing else holds them, and otherwise on a copy.
//
// Thread safety: any thread; one edit at a time per list (the lock sees to
// it), never while the same thread reads the list.
#ifndef TULK_CORE_MODEL_RAW_LIST_EDIT_H_
#define TULK_CORE_MODEL_RAW_LIST_EDIT_H_

#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "core/model/sorted_song_array.h"

namespace Tulk {

class RawListEdit {
 public:
  // Waits for the list's lock.
  explicit RawListEdit(boost::shared_ptr<SortedSongArray::Unsorted> const& raw);
  ~RawListEdit();

  RawListEdit(RawListEdit const&) = delete;
  RawListEdit& operator=(RawListEdit const&) = delete;

  // Appends entries whose id is new; when append is false the list is
  // emptied first; with updateChanged, a present entry whose song's values
  // changed is replaced in place. True when anything changed.
  bool merge(std::vector<SongEntry> const& entries, bool append, bool updateChanged);
  // When merging whole (append, update changed) and then retaining only its
  // entries would leave exactly whole, song for song: makes whole itself
  // the list's entries (shared, not copied) and returns true. Otherwise
  // false, nothing changed.
  bool adopt(boost::shared_ptr<std::vector<SongEntry> const> const& whole);
  void remove(std::vector<SongEntry> const& entries);
  void retain(std::vector<SongEntry> const& entries);
  // Moves the entries (keeping their list order) behind after, or else in
  // front of before, or else to the end. An anchor that is itself moved
  // stands for the nearest entry that stays. False and unchanged when the
  // anchor or every moved entry is missing.
  bool move(std::vector<SongEntry> const& moved, SongEntry const& after,
            SongEntry const& before);

 private:
  // The entries as the edit may change them: a copy when a view still
  // reads the present ones.
  std::vector<SongEntry>& editableEntries();
  // Drops the entries whose position is marked doomed, keeping the order
  // of the rest.
  void dropEntries(std::vector<bool> const& doomed);

  boost::shared_ptr<SortedSongArray::Unsorted> const _raw;
  boost::unique_lock<boost::shared_mutex> _lock;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_RAW_LIST_EDIT_H_
