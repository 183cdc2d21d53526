/*
 * Checks how hidden table columns are worked out from two sources: those the current list hides
 * and those the user switches off in the menu. The flags are passed from call to call, each
 * update() or toggle() taking the vector the previous one returned. The user's part is also
 * followed into the settings and into a second ColumnVisibility that reads them.
 */
#include "gui/table/column_visibility.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include "gui/table/song_columns.h"
#include "tests/gui/table/table_fixture.h"

namespace Tulk {
namespace {

// The flags mean "hidden", so all false is a table with each column visible.
std::vector<bool> shown() { return std::vector<bool>(songColumns().size(), false); }

bool isHidden(std::vector<bool> const& hidden, std::string const& identifier) {
  return hidden[songColumnIndex(identifier)];
}

std::vector<std::string> menuTitles(std::vector<ColumnMenuItem> const& items) {
  std::vector<std::string> titles;
  for (ColumnMenuItem const& item : items) titles.push_back(item.title);
  return titles;
}

TEST(ColumnVisibilityTest, MenuRules) {
  std::vector<bool> hidden = shown();
  hidden[songColumnIndex("genre")] = true;
  std::vector<ColumnMenuItem> const items =
      ColumnVisibility::menuItems(hidden, {"albumArtist", "playCount"});
  std::vector<std::string> const titles = menuTitles(items);
  // Never the "#" column, never a column the list hides.
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "#"), 0);
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "Album Artist"), 0);
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "Plays"), 0);
  // Three are missing: "#", "Album Artist" and "Plays". Genre, hidden by the user's flag and not
  // by the list, stays in the menu unchecked so that it can be switched on again.
  EXPECT_EQ(titles.size(), songColumns().size() - 3);
  EXPECT_EQ(titles.front(), "Title");
  for (ColumnMenuItem const& item : items)
    EXPECT_EQ(item.checked, item.title != "Genre") << item.title;
}

TEST(ColumnVisibilityTest, ListHiddenColumnsComeBackUnlessTheUserHidThem) {
  TempSettings temp;
  ColumnVisibility visibility(temp.settings());
  std::vector<bool> hidden = visibility.update(shown(), {"albumArtist", "playCount"});
  EXPECT_TRUE(isHidden(hidden, "albumArtist"));
  EXPECT_TRUE(isHidden(hidden, "playCount"));

  // toggle() takes the menu title, "Year", while the flags are looked up by identifier, "year".
  hidden = visibility.toggle(hidden, "Year", {"albumArtist", "playCount"});
  EXPECT_TRUE(isHidden(hidden, "year"));

  // A list that hides nothing: the list's columns return, the user's stays.
  hidden = visibility.update(hidden, {});
  EXPECT_FALSE(isHidden(hidden, "albumArtist"));
  EXPECT_FALSE(isHidden(hidden, "playCount"));
  EXPECT_TRUE(isHidden(hidden, "year"));
}

TEST(ColumnVisibilityTest, TheUsersChoiceIsStored) {
  TempSettings temp;
  ColumnVisibility visibility(temp.settings());
  std::vector<bool> hidden = visibility.update(shown(), {});
  hidden = visibility.toggle(hidden, "Genre", {});
  hidden = visibility.toggle(hidden, "Plays", {});
  // The settings hold identifiers, not the titles given to toggle(), and the comparison depends on
  // their order.
  Json::Value expected(Json::arrayValue);
  expected.append("genre");
  expected.append("playCount");
  EXPECT_EQ(temp.settings().valueForKey(kHiddenColumnsKey), expected);

  // A second toggle of the same title takes the choice back and removes it from the stored array.
  hidden = visibility.toggle(hidden, "Genre", {});
  EXPECT_FALSE(isHidden(hidden, "genre"));
  Json::Value remaining(Json::arrayValue);
  remaining.append("playCount");
  EXPECT_EQ(temp.settings().valueForKey(kHiddenColumnsKey), remaining);

  // The next start hides the stored columns for the first list.
  ColumnVisibility restarted(temp.settings());
  // The flags passed in are all false, so a hidden playCount can only come from the settings.
  hidden = restarted.update(shown(), {});
  EXPECT_TRUE(isHidden(hidden, "playCount"));
  EXPECT_FALSE(isHidden(hidden, "genre"));
}

}  // namespace
}  // namespace Tulk
