// Small helpers that build or update containers.

#ifndef TULK_CORE_BASE_CONTAINERS_H_
#define TULK_CORE_BASE_CONTAINERS_H_

#include <cstddef>
#include <string>

#include <boost/unordered_map.hpp>

namespace Base {

// A container holding copies of the array's elements in array order.
template <typename Container, typename T, std::size_t N>
Container init(T const (&array)[N]) {
  return Container(array, array + N);
}

// Inserts the pair when the key is absent, else assigns the value.
template <typename Map>
void mapSetValue(Map& map, typename Map::key_type const& key,
                 typename Map::mapped_type const& value) {
  typename Map::iterator it = map.find(key);
  if (it == map.end()) {
    map.insert(typename Map::value_type(key, value));
  } else {
    it->second = value;
  }
}

// Each element of the set under its name; of two elements with one name the
// first in set order is kept.
template <typename Set>
boost::unordered_map<std::string, typename Set::value_type> toUnorderedMap(
    Set const& set) {
  boost::unordered_map<std::string, typename Set::value_type> map;
  for (typename Set::const_iterator it = set.begin(); it != set.end(); ++it)
    map.insert(std::make_pair(it->name(), *it));
  return map;
}

}  // namespace Base

#endif  // TULK_CORE_BASE_CONTAINERS_H_
