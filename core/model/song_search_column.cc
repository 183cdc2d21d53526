/*
 * Packs the search texts of all rows into one string and finds words in it with plain byte
 * searches. The constructor records where each field and row ends, and the searches use these
 * offsets to stay inside a field or to turn a hit back into a row number. forEachMatch() drives
 * them: nextRowHolding() jumps between candidate rows and rowMatches() checks words field by
 * field.
 */
#include "core/model/song_search_column.h"

#include <algorithm>
#include <cstring>

namespace Tulk {

SongSearchColumn::SongSearchColumn(SongKeyList const& keys) {
  std::size_t length = 0;
  // Counts the closing NUL of each row, and one NUL per field for a row without keys, so that the
  // text is allocated once.
  for (auto const& row : keys)
    length += row ? row->searchText().size() + 1 : SongKeys::kSearchFieldCount;
  _text.reserve(length);
  _fieldEnds.reserve(keys.size() * SongKeys::kSearchFieldCount);
  _rowEnds.reserve(keys.size());
  for (auto const& row : keys) {
    std::size_t const begin = _text.size();
    if (row) {
      std::string_view const text = row->searchText();
      _text.append(text.data(), text.size());
      _text.push_back('\0');
      // Field ends are relative to the row's own text, so begin shifts them to offsets in the
      // whole block.
      for (int field = 0; field < SongKeys::kSearchFieldCount; ++field)
        _fieldEnds.push_back(static_cast<std::uint32_t>(begin + row->searchFieldEnd(field)));
    } else {
      _keyless.push_back(static_cast<std::uint32_t>(_rowEnds.size()));
      for (int field = 0; field < SongKeys::kSearchFieldCount; ++field) {
        _text.push_back('\0');
        _fieldEnds.push_back(static_cast<std::uint32_t>(_text.size() - 1));
      }
    }
    _rowEnds.push_back(static_cast<std::uint32_t>(_text.size() - 1));
  }
  // Counted once the text is complete, as rarestByte() picks its byte by these totals.
  for (char c : _text) ++_byteCounts[static_cast<unsigned char>(c)];
}

std::size_t SongSearchColumn::rarestByte(std::string const& word) const {
  std::size_t rarest = 0;
  for (std::size_t i = 1; i < word.size(); ++i)
    if (_byteCounts[static_cast<unsigned char>(word[i])] <
        _byteCounts[static_cast<unsigned char>(word[rarest])])
      rarest = i;
  return rarest;
}

bool SongSearchColumn::rowMatches(std::size_t row, std::vector<std::string> const& words,
                                  unsigned fieldMask) const {
  char const* const text = _text.data();
  std::uint32_t const* const ends = &_fieldEnds[row * SongKeys::kSearchFieldCount];
  for (std::string const& word : words) {
    bool found = false;
    std::size_t begin = rowBegin(row);
    for (int field = 0; field < SongKeys::kSearchFieldCount && !found; ++field) {
      std::size_t const end = ends[field];
      if (fieldMask & (1u << field))
        found = memmem(text + begin, end - begin, word.data(), word.size()) != nullptr;
      // Steps over the NUL, also for a field outside the mask, or the next field would start at
      // the wrong place.
      begin = end + 1;
    }
    if (!found) return false;
  }
  return true;
}

std::size_t SongSearchColumn::nextRowHolding(std::size_t row, std::string const& word,
                                             std::size_t anchor) const {
  if (row >= size() || word.empty()) return row;
  char const* const text = _text.data();
  char const* const end = text + _text.size();
  // Leaves when the word cannot fit in the rest, which also keeps the starting point below inside
  // the text.
  if (rowBegin(row) + word.size() > _text.size()) return size();
  char const* at = text + rowBegin(row) + anchor;
  for (;;) {
    at = static_cast<char const*>(memchr(at, word[anchor], static_cast<std::size_t>(end - at)));
    if (!at) return size();
    char const* const start = at - anchor;
    if (static_cast<std::size_t>(end - start) >= word.size() &&
        std::memcmp(start, word.data(), word.size()) == 0) {
      std::uint32_t const offset = static_cast<std::uint32_t>(start - text);
      // Rows end in increasing order: the row holding the hit is the
      // first whose end lies beyond it.
      return static_cast<std::size_t>(
          std::upper_bound(_rowEnds.begin() + static_cast<std::ptrdiff_t>(row),
                           _rowEnds.end(), offset) -
          _rowEnds.begin());
    }
    ++at;
  }
}

}  // namespace Tulk
