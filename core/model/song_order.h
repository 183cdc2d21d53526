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
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/song_array.h"
#include "core/model/song_entry.h"
#include "core/model/song_keys.h"

namespace Tulk {

class SongOrder {
 public:
  explicit SongOrder(SortDescriptors const& descriptors);

  // Whether a comes before b (songs read directly, no cached keys).
  bool before(SongEntry const& a, SongEntry const& b) const;
  bool operator()(SongEntry const& a, SongEntry const& b) const { return before(a, b); }

  // Sorts all of entries. The songs are not read: each entry's keys come
  // from its SongKeys (numbers, and ranks of the common text columns), so
  // a comparison compares a few integers; only text keys outside those
  // columns are read and collated, once per distinct text. From
  // kParallelSortMinimum entries on, the keys of half of them are gathered
  // on a second background thread, and this call waits for it.
  // keys, when given, holds the entries' keys in their order (a list that
  // keeps them), is used instead of asking the songs, and is moved along
  // with the entries.
  void sort(std::vector<SongEntry>& entries, SongKeyRows* keys = nullptr) const;
  static const std::size_t kParallelSortMinimum = 16384;
  // Brings the (to - from) first entries of [from, end) under the order, in
  // order, to positions from .. to - 1; the rest stay in no particular order.
  void partialSort(std::vector<SongEntry>& entries, std::size_t from, std::size_t to,
                   SongKeyRows* keys = nullptr) const;

  // Whether the keys of a list's entries answer every rule (no text key
  // outside the common columns), so that sortedOrder needs no entries.
  bool keysSuffice() const { return _keysSuffice; }
  // With keysSuffice: the permutation that sorts rows [0, count) (row i
  // the keys of entry i, or null for an entry without a song).
  std::vector<std::uint32_t> sortedOrder(SongKeys const* const* rows, std::size_t count) const;

  static bool isNumericKey(std::string const& key);

 private:
  enum Kind { kPosition, kNumeric, kText };
  struct Rule {
    std::string key;
    bool ascending;
    Kind kind;
    int column;  // SongKeys::numericIndex or textIndex; -1 for other texts
  };

  // For entries [0, count): one 32-bit key per rule that can tell entries
  // apart (position rules are left out), in row-major order, whose
  // unsigned order is the rule's order.
  // rows, when not null, holds the entries' SongKeys.
  std::vector<std::uint32_t> gatherKeys(SongEntry const* entries,
                                        SongKeys const* const* rows,
                                        std::size_t count) const;
  void gatherRange(SongEntry const* entries, SongKeys const* const* rows,
                   std::size_t begin, std::size_t end, std::vector<std::uint32_t>& keys) const;
  // The permutation of [0, count) that sorts the first wanted of them.
  std::vector<std::uint32_t> order(SongEntry const* entries,
                                   SongKeys const* const* rows,
                                   std::size_t count, std::size_t wanted) const;

  std::vector<Rule> _rules;
  std::size_t _keyCount = 0;  // rules other than position
  bool _keysSuffice = true;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_ORDER_H_
