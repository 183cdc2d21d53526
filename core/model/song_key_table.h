// The sort keys of a list's songs laid out by column: for every numeric and
// common text sort key one 32-bit key per song, in the list's order, whose
// unsigned order is the ascending order of that key (numbers as orderable
// float bits, a NaN last; texts as their ranks under MusicSort::lowerThan,
// an empty text last). A sort that reads the keys of the rows it orders
// then reads a few contiguous arrays instead of every song's own keys.
//
// Made from a list's SongKeys (row i from keys[i]; a row without keys has
// the keys of an entry without a song: numbers 0, empty texts). The columns
// asked for at construction are laid out then; any other one when a sort
// first reads it (most sorts read the same few).
//
// Thread safety: any thread may read it; a column is laid out once.
#ifndef TULK_CORE_MODEL_SONG_KEY_TABLE_H_
#define TULK_CORE_MODEL_SONG_KEY_TABLE_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/model/song_keys.h"

namespace Tulk {

class SongKeyTable {
 public:
  // layOutNow: indexes of numeric keys and (after kNumericCount) of text
  // columns, as column() counts them.
  SongKeyTable(boost::shared_ptr<SongKeyList const> const& keys,
               std::vector<int> const& layOutNow);

  // The layOutNow of the columns that sort keys read (others skipped).
  static std::vector<int> columnsOf(std::vector<std::string> const& sortKeys);

  std::size_t size() const { return _size; }

  // The ascending keys of a numeric key (SongKeys::numericIndex) or of a
  // text column (SongKeys::textIndex), one per row.
  std::uint32_t const* numericColumn(int index) const { return column(index); }
  std::uint32_t const* textColumn(int column) const {
    return this->column(SongKeys::kNumericCount + column);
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
  static int const kColumnCount = SongKeys::kNumericCount + SongKeys::kTextCount;

  // Numeric columns first, then the text columns; laid out at the first call.
  std::uint32_t const* column(int index) const;

  boost::shared_ptr<SongKeyList const> _keys;
  std::size_t _size;
  mutable std::once_flag _laidOut[kColumnCount];
  mutable std::unique_ptr<std::uint32_t[]> _columns[kColumnCount];
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_KEY_TABLE_H_
