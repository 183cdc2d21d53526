// The entries a song list shows, read in place: a block of entries, taken
// in order or through a list of positions into it (a filtered or sorted
// list keeps positions into its source's entries, not copies of them).
//
// Holds no reference: it stays valid only while its owner keeps the block
// and the positions unchanged (for a song list, until the list's view next
// changes). Copy the entries (toVector) to keep them longer.
#ifndef TULK_CORE_MODEL_SONG_ENTRY_RANGE_H_
#define TULK_CORE_MODEL_SONG_ENTRY_RANGE_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "core/model/song_entry.h"

namespace Tulk {

class SongEntryRange {
 public:
  class const_iterator {
   public:
    typedef std::random_access_iterator_tag iterator_category;
    typedef SongEntry value_type;
    typedef std::ptrdiff_t difference_type;
    typedef SongEntry const* pointer;
    typedef SongEntry const& reference;

    const_iterator() {}
    const_iterator(SongEntry const* entries, std::uint32_t const* positions, std::size_t at)
        : _entries(entries), _positions(positions), _at(at) {}

    reference operator*() const { return at(_at); }
    pointer operator->() const { return &at(_at); }
    reference operator[](difference_type n) const { return at(_at + n); }
    const_iterator& operator++() { ++_at; return *this; }
    const_iterator operator++(int) { const_iterator was = *this; ++_at; return was; }
    const_iterator& operator--() { --_at; return *this; }
    const_iterator operator--(int) { const_iterator was = *this; --_at; return was; }
    const_iterator& operator+=(difference_type n) { _at += n; return *this; }
    const_iterator& operator-=(difference_type n) { _at -= n; return *this; }
    const_iterator operator+(difference_type n) const {
      return const_iterator(_entries, _positions, _at + n);
    }
    const_iterator operator-(difference_type n) const {
      return const_iterator(_entries, _positions, _at - n);
    }
    friend const_iterator operator+(difference_type n, const_iterator const& it) { return it + n; }
    difference_type operator-(const_iterator const& other) const {
      return static_cast<difference_type>(_at) - static_cast<difference_type>(other._at);
    }
    bool operator==(const_iterator const& other) const { return _at == other._at; }
    bool operator!=(const_iterator const& other) const { return _at != other._at; }
    bool operator<(const_iterator const& other) const { return _at < other._at; }
    bool operator>(const_iterator const& other) const { return _at > other._at; }
    bool operator<=(const_iterator const& other) const { return _at <= other._at; }
    bool operator>=(const_iterator const& other) const { return _at >= other._at; }

   private:
    SongEntry const& at(std::size_t i) const {
      return _positions ? _entries[_positions[i]] : _entries[i];
    }

    SongEntry const* _entries = nullptr;
    std::uint32_t const* _positions = nullptr;
    std::size_t _at = 0;
  };
  typedef const_iterator iterator;
  typedef SongEntry value_type;

  SongEntryRange() {}
  // All of entries, in order.
  explicit SongEntryRange(std::vector<SongEntry> const& entries)
      : _entries(entries.data()), _size(entries.size()) {}
  // entries[positions[i]] for i below size.
  SongEntryRange(SongEntry const* entries, std::uint32_t const* positions, std::size_t size)
      : _entries(entries), _positions(positions), _size(size) {}

  std::size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  SongEntry const& operator[](std::size_t i) const {
    return _positions ? _entries[_positions[i]] : _entries[i];
  }
  SongEntry const& front() const { return (*this)[0]; }
  SongEntry const& back() const { return (*this)[_size - 1]; }
  const_iterator begin() const { return const_iterator(_entries, _positions, 0); }
  const_iterator end() const { return const_iterator(_entries, _positions, _size); }

  std::vector<SongEntry> toVector() const {
    std::vector<SongEntry> copy;
    copy.reserve(_size);
    for (std::size_t i = 0; i < _size; ++i) copy.push_back((*this)[i]);
    return copy;
  }

 private:
  SongEntry const* _entries = nullptr;
  std::uint32_t const* _positions = nullptr;
  std::size_t _size = 0;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_ENTRY_RANGE_H_
