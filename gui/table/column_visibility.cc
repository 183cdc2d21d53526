/*
 * Works out which song columns are hidden by combining two sources: the user's own choice, kept in
 * the settings, and the columns the current list hides. The stored choice is read once, at the
 * first update() or toggle(), and held in _userHidden from then on; toggle() changes both it and
 * the setting. Callers hold the resulting flags, indexed like songColumns(), and pass them back in
 * on the next call.
 */
#include "gui/table/column_visibility.h"

#include <algorithm>

#include <json/value.h>

#include "gui/common/settings_observer.h"
#include "gui/table/song_columns.h"

namespace Tulk {

namespace {

bool contains(std::vector<std::string> const& list, std::string const& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

ColumnVisibility::ColumnVisibility(SettingsObserver& settings)
    : _settings(settings) {}

void ColumnVisibility::load() {
  std::vector<std::string> stored;
  // Members that are not strings are skipped. Assigning even an empty list marks the choice as
  // loaded, which update() tests.
  for (Json::Value const& member : _settings.listForKey(kHiddenColumnsKey))
    if (member.isString()) stored.push_back(member.asString());
  _userHidden = stored;
}

// The flags passed in must be the ones in force now: after the first call a user-hidden column is
// not hidden again here, only kept hidden if its flag is already set.
std::vector<bool> ColumnVisibility::update(std::vector<bool> const& hidden,
                                           std::vector<std::string> const& listHidden) {
  std::vector<SongColumn> const& columns = songColumns();
  std::vector<bool> result(columns.size(), false);
  for (std::size_t i = 0; i < columns.size() && i < hidden.size(); ++i) result[i] = hidden[i];
  if (!_userHidden) {
    // The first list: the user's hidden columns stay hidden from the start.
    load();
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (contains(*_userHidden, columns[i].identifier)) result[i] = true;
  } else {
    // Columns hidden only for the previous list come back.
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (result[i] && !contains(*_userHidden, columns[i].identifier)) result[i] = false;
  }
  // Applied last, so the list's own hidden columns win over the user's choice without being added
  // to it.
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (contains(listHidden, columns[i].identifier)) result[i] = true;
  return result;
}

std::vector<ColumnMenuItem> ColumnVisibility::menuItems(
    std::vector<bool> const& hidden, std::vector<std::string> const& listHidden) {
  std::vector<SongColumn> const& columns = songColumns();
  std::vector<ColumnMenuItem> items;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (std::string(columns[i].title) == "#") continue;
    if (contains(listHidden, columns[i].identifier)) continue;
    bool const isHidden = i < hidden.size() && hidden[i];
    // The item carries the column's index because skipped columns make its position in the menu
    // differ.
    items.push_back({static_cast<int>(i), columns[i].title, !isHidden});
  }
  return items;
}

std::vector<bool> ColumnVisibility::toggle(std::vector<bool> const& hidden,
                                           std::string const& title,
                                           std::vector<std::string> const& listHidden) {
  // Loading first gives the code below a list to edit, and makes the closing update() treat this
  // as a later call, not as the first list.
  if (!_userHidden) load();
  std::vector<SongColumn> const& columns = songColumns();
  std::vector<bool> flipped = hidden;
  flipped.resize(columns.size(), false);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (title != columns[i].title) continue;
    flipped[i] = !flipped[i];
    std::vector<std::string>& user = *_userHidden;
    // Removing before adding keeps the identifier in the list at most once, even if the setting
    // held it twice.
    user.erase(std::remove(user.begin(), user.end(), columns[i].identifier), user.end());
    if (flipped[i]) user.push_back(columns[i].identifier);
    Json::Value stored(Json::arrayValue);
    for (std::string const& identifier : user) stored.append(identifier);
    _settings.setValue(kHiddenColumnsKey, stored);
    break;
  }
  // Runs even when no title matched, in which case nothing is stored. A column switched on that
  // the list hides comes back hidden, though the user's choice has changed.
  return update(flipped, listHidden);
}

// Empty both when the user hides nothing and when the setting has not been loaded yet.
std::vector<std::string> ColumnVisibility::userHidden() const {
  return _userHidden ? *_userHidden : std::vector<std::string>();
}

}  // namespace Tulk
