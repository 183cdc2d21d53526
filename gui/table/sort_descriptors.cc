#include "gui/table/sort_descriptors.h"

#include "core/base/json_read.h"
#include "core/model/sorted_song_array.h"

namespace Tulk {

SortDescriptors pairsFromSettingsValue(Json::Value const& value) {
  SortDescriptors pairs;
  for (unsigned i = 0; i < Base::jsonArraySize(value); ++i) {
    Json::Value const& member = Base::jsonElement(value, i);
    if (Base::jsonArraySize(member) != 2) continue;
    boost::optional<std::string> const key = Base::jsonString(Base::jsonElement(member, 0));
    boost::optional<bool> const ascending = Base::jsonBool(Base::jsonElement(member, 1));
    if (key && ascending) pairs.emplace_back(*key, *ascending);
  }
  return pairs;
}

Json::Value settingsValueFromPairs(SortDescriptors const& pairs) {
  Json::Value value(Json::arrayValue);
  for (auto const& pair : pairs) {
    Json::Value member(Json::arrayValue);
    member.append(pair.first);
    member.append(pair.second);
    value.append(member);
  }
  return value;
}

std::optional<SortDescriptors> sortOrderForHeaderClick(std::string const& key,
                                                       bool ascending) {
  if (key == "currentInstant") return std::nullopt;
  if (key.empty()) return SortedSongArray::sortDescriptorsForKey("artist", true);
  return SortedSongArray::sortDescriptorsForKey(key, ascending);
}

SortDescriptors defaultSortOrder() {
  std::vector<std::string> const keys = SortedSongArray::defaultSortOrder();
  return SortedSongArray::sortDescriptorsForKey(keys.empty() ? std::string() : keys.front(),
                                                true);
}

std::string columnForSortKey(std::string const& key) {
  static std::string const suffix = "Norm";
  if (key.size() > suffix.size() &&
      key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
    return key.substr(0, key.size() - suffix.size());
  return key;
}

}  // namespace Tulk
