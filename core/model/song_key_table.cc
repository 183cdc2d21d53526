#include "core/model/song_key_table.h"

#include <cmath>
#include <cstring>

#include <boost/shared_ptr.hpp>

namespace Tulk {

SongKeyTable::SongKeyTable(SongKeyList const& keys)
    : _size(keys.size()),
      _numbers(keys.size() * SongKeys::kNumericCount),
      _texts(keys.size() * SongKeys::kTextCount) {
  // Ranked after the keys were made: the ranks cover every id they hold.
  boost::shared_ptr<std::vector<std::uint32_t> const> ranks[SongKeys::kTextCount];
  for (int column = 0; column < SongKeys::kTextCount; ++column)
    ranks[column] = SongKeys::ranks(column);
  float const zero = 0.0f;
  std::uint32_t const zeroKey = numberKey(zero);
  for (std::size_t row = 0; row < _size; ++row) {
    SongKeys const* const song = keys[row].get();
    for (int index = 0; index < SongKeys::kNumericCount; ++index)
      _numbers[index * _size + row] = song ? numberKey(song->number(index)) : zeroKey;
    for (int column = 0; column < SongKeys::kTextCount; ++column)
      _texts[column * _size + row] =
          textKey(song ? song->textId(column) : SongKeys::kEmptyText, *ranks[column]);
  }
}

std::uint32_t SongKeyTable::numberKey(float value) {
  if (std::isnan(value)) return kLast;
  if (value == 0.0f) value = 0.0f;  // -0 and 0 are one key
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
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
  return ascending == kLast ? 0 : kLast - 1 - ascending;
}

}  // namespace Tulk
