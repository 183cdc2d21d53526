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
#include "core/model/song_key_table.h"
#include "core/model/song_keys.h"

namespace Tulk {

class SongOrder {
 public:
  explicit SongOrder(SortDescriptors const& descriptors);

  // Whether a comes before b (songs read directly, no cached keys).
  bool before(SongEntry const& a, SongEntry const& b) const;
  bool operator()(SongEntry const& a, SongEntry const& b) const { return before(a, b); }

  // What a sort of rows reads: row r stands for entries[r]; keys, when
  // given, holds the keys of every entry by position (null for an entry
  // without a song), and table, when given, the same keys laid out by
  // column.
  struct Input {
    SongEntry const* entries = nullptr;
    SongKeyList const* keys = nullptr;
    SongKeyTable const* table = nullptr;
  };

  // Sorts all of entries. The songs are not read: each entry's keys come
  // from its SongKeys (numbers, and ranks of the common text columns), so
  // a comparison compares a few integers; only text keys outside those
  // columns are read and collated, once per distinct text. From
  // kParallelSortMinimum entries on, the keys of half of them are gathered
  // on a second background thread, and this call waits for it.
  void sort(std::vector<SongEntry>& entries) const;
  static const std::size_t kParallelSortMinimum = 16384;
  // Brings the (to - from) first entries of [from, end) under the order, in
  // order, to positions from .. to - 1; the rest stay in no particular order.
  void partialSort(std::vector<SongEntry>& entries, std::size_t from, std::size_t to) const;
  // The same for rows standing for input's entries: the entries are
  // neither copied nor moved, only the rows.
  void partialSortRows(Input const& input, std::vector<std::uint32_t>& rows, std::size_t from,
                       std::size_t to) const;

  // Whether the keys of a list's entries answer every rule (no text key
  // outside the common columns), so that a sort reads no song.
  bool keysSuffice() const { return _keysSuffice; }

  static bool isNumericKey(std::string const& key);

 private:
  enum Kind { kPosition, kNumeric, kText };
  struct Rule {
    std::string key;
    bool ascending;
    Kind kind;
    int column;  // SongKeys::numericIndex or textIndex; -1 for other texts
  };

  // For rows [0, count) (row i standing for input entry index[i], or i
  // without index): one 32-bit key per rule that can tell entries apart
  // (position rules are left out), in row-major order, whose unsigned order
  // is the rule's order.
  std::vector<std::uint32_t> gatherKeys(Input const& input, std::uint32_t const* index,
                                        std::size_t count) const;
  void gatherRange(Input const& input, std::uint32_t const* index, std::size_t begin,
                   std::size_t end, std::vector<std::uint32_t>& keys) const;
  // The permutation of [0, count) that sorts the first wanted of them.
  std::vector<std::uint32_t> order(Input const& input, std::uint32_t const* index,
                                   std::size_t count, std::size_t wanted) const;

  std::vector<Rule> _rules;
  std::size_t _keyCount = 0;  // rules other than position
  bool _keysSuffice = true;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_ORDER_H_
