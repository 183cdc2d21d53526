// The folded search texts of a list's songs (SongKeys), one after another in
// one block, so that a keystroke's filter scans memory in order instead of
// visiting every song's keys.
//
// Row i holds the four searched fields of the i-th keys of the list it was
// made from, each followed by a NUL byte. A row without keys (an entry
// without a song) matches every search, as such entries are always shown.
//
// Thread safety: immutable once made; any thread may read it.
#ifndef TULK_CORE_MODEL_SONG_SEARCH_COLUMN_H_
#define TULK_CORE_MODEL_SONG_SEARCH_COLUMN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/song_keys.h"

namespace Tulk {

class SongSearchColumn {
 public:
  explicit SongSearchColumn(SongKeyList const& keys);

  std::size_t size() const { return _rowEnds.size(); }

  // Calls found(i), in increasing order, for every row i without keys and
  // every row in which each word occurs in one of the fields of fieldMask
  // (bit k for search field k), as SongKeys::searchMatches answers. Words
  // are lower-cased and hold no NUL byte.
  template <typename Found>
  void forEachMatch(std::vector<std::string> const& words, unsigned fieldMask,
                    Found const& found) const;

 private:
  bool rowMatches(std::size_t row, std::vector<std::string> const& words,
                  unsigned fieldMask) const;
  // The first row at or after row whose text holds word anywhere, or size().
  std::size_t nextRowHolding(std::size_t row, std::string const& word,
                             std::size_t anchor) const;
  // The byte of word that occurs least often in the text: the search looks
  // for it (memchr) and compares the word around each occurrence.
  std::size_t rarestByte(std::string const& word) const;
  std::size_t rowBegin(std::size_t row) const {
    return row == 0 ? 0 : _rowEnds[row - 1] + 1;
  }

  std::string _text;
  // Per row, the offset of the NUL byte ending each field.
  std::vector<std::uint32_t> _fieldEnds;
  // Per row, the offset of the NUL byte ending its last field.
  std::vector<std::uint32_t> _rowEnds;
  // How often each byte value occurs in the text.
  std::uint32_t _byteCounts[256] = {};
  // The rows without keys, in increasing order.
  std::vector<std::uint32_t> _keyless;
};

template <typename Found>
void SongSearchColumn::forEachMatch(std::vector<std::string> const& words, unsigned fieldMask,
                                    Found const& found) const {
  std::size_t const rows = size();
  unsigned const all = (1u << SongKeys::kSearchFieldCount) - 1;
  if (words.empty()) {
    for (std::size_t row = 0; row < rows; ++row) found(row);
    return;
  }
  // Keyless rows hold empty fields, which no word matches: they are merged
  // in at their places.
  std::size_t keyless = 0;
  auto foundRow = [&](std::size_t row) {
    while (keyless < _keyless.size() && _keyless[keyless] < row) found(_keyless[keyless++]);
    found(row);
  };
  if ((fieldMask & all) != all) {
    for (std::size_t row = 0; row < rows; ++row)
      if (rowMatches(row, words, fieldMask)) foundRow(row);
    while (keyless < _keyless.size()) found(_keyless[keyless++]);
    return;
  }
  // Over all fields: jump from one occurrence of the longest word to the
  // next, testing the other words only in rows that hold it.
  std::size_t longest = 0;
  for (std::size_t i = 1; i < words.size(); ++i)
    if (words[i].size() > words[longest].size()) longest = i;
  std::string const& word = words[longest];
  std::size_t const anchor = rarestByte(word);
  for (std::size_t row = nextRowHolding(0, word, anchor); row < rows;
       row = nextRowHolding(row + 1, word, anchor)) {
    if (words.size() == 1 || rowMatches(row, words, fieldMask)) foundRow(row);
  }
  while (keyless < _keyless.size()) found(_keyless[keyless++]);
}

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_SEARCH_COLUMN_H_
