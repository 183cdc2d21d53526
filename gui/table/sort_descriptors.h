// The song table's sort order between the settings file, the header and the
// core's lists.
//
// The settings file keeps "sortDescriptors" as a JSON array of
// [key, ascending] pairs, most significant first, written whenever the user
// clicks a column header. A header click stores the core's whole expansion
// of the clicked key (the key first, then its tie-breakers), never the
// previous order behind it.
//
// Plain functions; thread safety: callable from any thread.
#ifndef TULK_GUI_TABLE_SORT_DESCRIPTORS_H_
#define TULK_GUI_TABLE_SORT_DESCRIPTORS_H_

#include <optional>
#include <string>

#include <json/value.h>

#include "core/contracts/settings_keys.h"
#include "core/model/song_array.h"

namespace Tulk {

// The pairs of a stored value; members that are not [text, bool] pairs are
// skipped, anything but an array gives an empty list.
SortDescriptors pairsFromSettingsValue(Json::Value const& value);
Json::Value settingsValueFromPairs(SortDescriptors const& pairs);

// The order a header click asks for: the core's expansion of key (the empty
// key counts as "artist", ascending). None for "currentInstant", which
// cannot sort: the table then keeps its order and nothing is stored.
std::optional<SortDescriptors> sortOrderForHeaderClick(std::string const& key,
                                                       bool ascending);

// The order used while nothing is stored: the core's default key, ascending.
SortDescriptors defaultSortOrder();

// The column a sort key belongs to: the lower-cased companions
// ("artistNorm", ...) map back to their column ("artist", ...).
std::string columnForSortKey(std::string const& key);

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_SORT_DESCRIPTORS_H_
