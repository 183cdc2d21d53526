// The values of one object, by attribute name: a map with the interface of
// the standard maps (find, at, count, emplace, insert, erase, iteration)
// kept as one array of (name, value) pairs in ascending order of the names'
// bytes. An object has a few dozen values at most, so a look-up is a short
// binary search, and the array costs 24 bytes per value where a hash map's
// nodes cost about four times that.
//
// Iteration yields pairs whose first is the name and second the value, in
// ascending name order. A value may be changed through an iterator; a name
// must not be.
//
// Thread safety: a plain value; distinct instances may be used from distinct
// threads, one instance needs external synchronisation for writes.

#ifndef TULK_CORE_STORE_ATTRIBUTE_VALUES_H_
#define TULK_CORE_STORE_ATTRIBUTE_VALUES_H_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/store/attribute_name.h"
#include "core/store/attribute_value.h"

namespace Base {

class AttributeValues {
 public:
  typedef std::string key_type;
  typedef AttributeValue mapped_type;
  typedef std::pair<AttributeName, AttributeValue> value_type;
  typedef value_type* iterator;
  typedef value_type const* const_iterator;
  typedef std::size_t size_type;

  AttributeValues() {}

  std::size_t size() const { return _entries.size(); }
  bool empty() const { return _entries.empty(); }
  iterator begin() { return _entries.data(); }
  iterator end() { return _entries.data() + _entries.size(); }
  const_iterator begin() const { return _entries.data(); }
  const_iterator end() const { return _entries.data() + _entries.size(); }

  iterator find(std::string const& name);
  const_iterator find(std::string const& name) const;
  std::size_t count(std::string const& name) const {
    return find(name) == end() ? 0 : 1;
  }
  // Throws std::out_of_range when the name is absent.
  AttributeValue& at(std::string const& name);
  AttributeValue const& at(std::string const& name) const;

  // Adds the value when the name is absent; else leaves the map as it is.
  // The iterator names the name's pair.
  std::pair<iterator, bool> emplace(AttributeName const& name,
                                    AttributeValue value);
  template <typename Pair>
  std::pair<iterator, bool> insert(Pair const& pair) {
    return emplace(AttributeName(pair.first), AttributeValue(pair.second));
  }
  template <typename Iterator>
  void insert(Iterator first, Iterator last) {
    for (; first != last; ++first) insert(*first);
  }
  // The number of values removed (0 or 1).
  std::size_t erase(std::string const& name);
  void clear() { _entries.clear(); }

  // Room for this many values without growing.
  void reserve(std::size_t count) { _entries.reserve(count); }
  // Gives back the room beyond the values held.
  void shrinkToFit();
  std::size_t capacity() const { return _entries.capacity(); }

  bool operator==(AttributeValues const& other) const;
  bool operator!=(AttributeValues const& other) const {
    return !(*this == other);
  }

 private:
  // The first pair whose name is not less than the given one.
  std::size_t lowerBound(std::string const& name) const;

  std::vector<value_type> _entries;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_ATTRIBUTE_VALUES_H_
