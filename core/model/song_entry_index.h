// The positions of a list's song entries by entry id: an open-addressing
// hash table of 32-bit positions, each beside 32 bits of its entry id's
// hash. Costs 16-32 bytes per entry, where an ordered set of entry copies
// costs about a hundred, and finds an id with one hash and usually one
// comparison of ids.
//
// The index does not hold the entries: every call is given the vector its
// positions point into, which must be the one it was built over or a copy
// of it (same ids at the same positions).
//
// Not synchronised: its owner guards it together with the entries.
#ifndef TULK_CORE_MODEL_SONG_ENTRY_INDEX_H_
#define TULK_CORE_MODEL_SONG_ENTRY_INDEX_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/song_entry.h"

namespace Tulk {

class SongEntryIndex {
 public:
  static const std::uint32_t kAbsent = UINT32_MAX;

  // The position in entries of the entry with id, or kAbsent.
  std::uint32_t find(std::string const& id, std::vector<SongEntry> const& entries) const;
  // Indexes entries[position], whose id must not be indexed yet.
  void insert(std::uint32_t position, std::vector<SongEntry> const& entries);
  // Indexes all of entries, and nothing else; of entries sharing an id only
  // the first is found.
  void rebuild(std::vector<SongEntry> const& entries);
  // Forgets every position and gives back the table's memory.
  void clear();
  std::size_t size() const { return _count; }

 private:
  struct Slot {
    std::uint32_t hash;
    std::uint32_t position;  // kAbsent: free
  };

  static std::uint32_t hashOf(std::string const& id);
  std::uint32_t find(std::uint32_t hash, std::string const& id,
                     std::vector<SongEntry> const& entries) const;
  void place(std::uint32_t hash, std::uint32_t position);
  // Makes room for count entries at most half filling the table.
  void reserve(std::size_t count);

  std::vector<Slot> _slots;  // empty, or a power of two long
  std::size_t _count = 0;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_ENTRY_INDEX_H_
