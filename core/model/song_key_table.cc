/*
 * Fills arrays of 32-bit keys on first demand, so that rows compare as plain unsigned integers.
 * The constructor and later readers both go through column(), which maps a row's number or text id
 * with numberKey or textKey. Descending keys are derived from ascending ones, so no second array
 * is stored.
 */
#include "core/model/song_key_table.h"

#include <cmath>
#include <cstring>

#include <boost/shared_ptr.hpp>

namespace Tulk {

SongKeyTable::SongKeyTable(boost::shared_ptr<SongKeyList const> const& keys,
                           std::vector<int> const& layOutNow)
    : _keys(keys), _size(keys->size()) {
  for (int index : layOutNow) column(index);
}

std::vector<int> SongKeyTable::columnsOf(std::vector<std::string> const& sortKeys) {
  std::vector<int> columns;
  for (std::string const& key : sortKeys) {
    int const numeric = SongKeys::numericIndex(key);
    int const text = SongKeys::textIndex(key);
    // Text columns sit behind the 9 numeric ones: "genre", text index 3, becomes column 12, while
    // an unknown key adds nothing.
    if (numeric >= 0) columns.push_back(numeric);
    if (text >= 0) columns.push_back(SongKeys::kNumericCount + text);
  }
  return columns;
}

std::uint32_t const* SongKeyTable::column(int index) const {
  std::call_once(_laidOut[index], [this, index] {
    SongKeyList const& keys = *_keys;
    std::unique_ptr<std::uint32_t[]> laid(new std::uint32_t[_size]);
    if (index < SongKeys::kNumericCount) {
      std::uint32_t const zeroKey = numberKey(0.0f);
      for (std::size_t row = 0; row < _size; ++row) {
        SongKeys const* const song = keys[row].get();
        laid[row] = song ? numberKey(song->number(index)) : zeroKey;
      }
    } else {
      int const text = index - SongKeys::kNumericCount;
      // Ranked after the keys were made: the ranks cover every id they hold.
      boost::shared_ptr<std::vector<std::uint32_t> const> const ranks = SongKeys::ranks(text);
      for (std::size_t row = 0; row < _size; ++row) {
        SongKeys const* const song = keys[row].get();
        laid[row] = textKey(song ? song->textId(text) : SongKeys::kEmptyText, *ranks);
      }
    }
    _columns[index] = std::move(laid);
  });
  return _columns[index].get();
}

std::uint32_t SongKeyTable::numberKey(float value) {
  if (std::isnan(value)) return kLast;
  if (value == 0.0f) value = 0.0f;  // -0 and 0 are one key
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // The bits of negative floats grow with their magnitude, so they are inverted; the others get
  // the top bit to sort above them: -2 gives 0x3FFFFFFF, -1 gives 0x407FFFFF, 0 gives 0x80000000,
  // 1 gives 0xBF800000.
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

std::uint32_t SongKeyTable::descendingNumber(std::uint32_t ascending) {
  // No number but a NaN has the last key (its bits would be a NaN's).
  return ascending == kLast ? kLast : ~ascending;
}

std::uint32_t SongKeyTable::textKey(std::uint32_t id, std::vector<std::uint32_t> const& ranks) {
  return id == SongKeys::kEmptyText ? kLast : ranks[id];
}

std::uint32_t SongKeyTable::descendingText(std::uint32_t ascending) {
  // Rank 0 becomes 0xFFFFFFFE and rank 5 becomes 0xFFFFFFF9, which leaves 0 free for the empty
  // text.
  return ascending == kLast ? 0 : kLast - 1 - ascending;
}

}  // namespace Tulk
