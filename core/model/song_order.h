// The composite order of a sort-descriptor list: at the first descriptor
// under which one of two songs comes first, that one does.
//
// "position" never tells songs apart; the numeric keys compare their float
// values (a NaN is never first, in either direction, so the order stays a
// strict weak one); every other key compares its text by
// MusicSort::lowerThan, so empty texts go last ascending and first
// descending.
//
// Thread safety: a SongOrder is immutable; sort and partialSort may run on
// any thread on entries that no other thread changes.
#ifndef TULK_CORE_MODEL_SONG_ORDER_H_
#define TULK_CORE_MODEL_SONG_ORDER_H_

#include <cstddef>
#include <string>
#include <vector>

#include "core/model/song_array.h"
#include "core/model/song_entry.h"

namespace Tulk {

class SongOrder {
 public:
  explicit SongOrder(SortDescriptors const& descriptors);

  // Whether a comes before b (songs read directly, no cached keys).
  bool before(SongEntry const& a, SongEntry const& b) const;
  bool operator()(SongEntry const& a, SongEntry const& b) const { return before(a, b); }

  // Sorts all of entries. Each entry's key is read from its song at most
  // once per descriptor, which is what makes large sorts fast; from
  // kParallelSortMinimum entries on, half of them are sorted on a second
  // background thread, and this call waits for it.
  void sort(std::vector<SongEntry>& entries) const;
  static const std::size_t kParallelSortMinimum = 16384;
  // Brings the (to - from) first entries of [from, end) under the order, in
  // order, to positions from .. to - 1; the rest stay in no particular order.
  void partialSort(std::vector<SongEntry>& entries, std::size_t from,
                   std::size_t to) const;

  static bool isNumericKey(std::string const& key);

 private:
  enum Kind { kPosition, kNumeric, kText };
  struct Rule {
    std::string key;
    bool ascending;
    Kind kind;
  };
  class KeyTable;

  std::vector<Rule> _rules;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_ORDER_H_
