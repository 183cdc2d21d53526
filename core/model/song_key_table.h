// The sort keys of a list's songs laid out by column: for every numeric and
// common text sort key one 32-bit key per song, in the list's order, whose
// unsigned order is the ascending order of that key (numbers as orderable
// float bits, a NaN last; texts as their ranks under MusicSort::lowerThan,
// an empty text last). A sort that reads the keys of the rows it orders
// then reads a few contiguous arrays instead of every song's own keys.
//
// Made from a list's SongKeys (row i from keys[i]; a row without keys has
// the keys of an entry without a song: numbers 0, empty texts).
//
// Thread safety: immutable once made; any thread may read it.
#ifndef TULK_CORE_MODEL_SONG_KEY_TABLE_H_
#define TULK_CORE_MODEL_SONG_KEY_TABLE_H_

#include <cstdint>
#include <vector>

#include "core/model/song_keys.h"

namespace Tulk {

class SongKeyTable {
 public:
  explicit SongKeyTable(SongKeyList const& keys);

  std::size_t size() const { return _size; }

  // The ascending keys of a numeric key (SongKeys::numericIndex) or of a
  // text column (SongKeys::textIndex), one per row.
  std::uint32_t const* numericColumn(int index) const {
    return _numbers.data() + static_cast<std::size_t>(index) * _size;
  }
  std::uint32_t const* textColumn(int column) const {
    return _texts.data() + static_cast<std::size_t>(column) * _size;
  }

  // The ascending key of a number, and the key of the same value in the
  // other direction (a NaN stays last).
  static std::uint32_t numberKey(float value);
  static std::uint32_t descendingNumber(std::uint32_t ascending);
  // The ascending key of a text rank or of an empty text (kEmptyText), and
  // the key of the same text descending (an empty text then first).
  static std::uint32_t textKey(std::uint32_t id, std::vector<std::uint32_t> const& ranks);
  static std::uint32_t descendingText(std::uint32_t ascending);

  static std::uint32_t const kLast = 0xFFFFFFFFu;

 private:
  std::size_t _size;
  std::vector<std::uint32_t> _numbers;  // column after column
  std::vector<std::uint32_t> _texts;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_KEY_TABLE_H_
