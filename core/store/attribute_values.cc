/*
 * Keeps pairs sorted and unique by name, so that a look-up halves the range instead of scanning
 * it. lowerBound gives a position, find turns it into a hit or end(), and at and erase build on
 * find. Pairs are added through emplace, which keeps the order; adding or erasing can invalidate
 * iterators and references obtained before.
 */
#include "core/store/attribute_values.h"

#include <stdexcept>

namespace Base {

std::size_t AttributeValues::lowerBound(std::string const& name) const {
  std::size_t low = 0;
  std::size_t high = _entries.size();
  while (low < high) {
    // Looking for "d" among "a", "c", "e": middle 1 is less, so low becomes 2; middle 2 is not, so
    // high becomes 2, the place where "d" belongs.
    std::size_t const middle = low + (high - low) / 2;
    if (_entries[middle].first.compare(name) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

AttributeValues::iterator AttributeValues::find(std::string const& name) {
  std::size_t const at = lowerBound(name);
  if (at == _entries.size() || _entries[at].first.compare(name) != 0)
    return end();
  return begin() + at;
}

AttributeValues::const_iterator AttributeValues::find(
    std::string const& name) const {
  std::size_t const at = lowerBound(name);
  if (at == _entries.size() || _entries[at].first.compare(name) != 0)
    return end();
  return begin() + at;
}

AttributeValue& AttributeValues::at(std::string const& name) {
  iterator const found = find(name);
  if (found == end()) throw std::out_of_range("no attribute " + name);
  return found->second;
}

AttributeValue const& AttributeValues::at(std::string const& name) const {
  const_iterator const found = find(name);
  if (found == end()) throw std::out_of_range("no attribute " + name);
  return found->second;
}

std::pair<AttributeValues::iterator, bool> AttributeValues::emplace(
    AttributeName const& name, AttributeValue value) {
  // Records list their names in order, so a read appends at the end.
  std::size_t at = _entries.size();
  // Past this test the last name is not less than the new one, so lowerBound finds a position
  // inside the array and _entries[at] needs no range check.
  if (!_entries.empty() && !(_entries.back().first < name)) {
    at = lowerBound(name.str());
    if (_entries[at].first == name) return std::make_pair(begin() + at, false);
  }
  _entries.emplace(_entries.begin() + at, name, std::move(value));
  // Taken from the index afterwards, as the insertion may have moved the array.
  return std::make_pair(begin() + at, true);
}

std::size_t AttributeValues::erase(std::string const& name) {
  iterator const found = find(name);
  if (found == end()) return 0;
  _entries.erase(_entries.begin() + (found - begin()));
  return 1;
}

void AttributeValues::shrinkToFit() {
  if (_entries.capacity() != _entries.size()) _entries.shrink_to_fit();
}

bool AttributeValues::operator==(AttributeValues const& other) const {
  return _entries == other._entries;
}

}  // namespace Base
