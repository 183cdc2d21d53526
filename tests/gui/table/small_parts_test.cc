// The search categories, the copied text and the empty list's fading.
#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include "gui/table/big_message_view.h"
#include "gui/table/search_field.h"
#include "gui/table/song_list_controller.h"

namespace Tulk {
namespace {

// Positions without a key, 0 as well as 6 and -1 outside the menu, give nullopt. The way back
// sends an empty or unknown key such as "year" to 0, so it still lands on an item.
TEST(SearchCategoriesTest, MenuPositionsAndKeys) {
  struct Case {
    int index;
    std::optional<std::string> key;
  } const cases[] = {{0, std::nullopt}, {1, "artist"}, {2, "album"},       {3, "title"},
                     {4, "genre"},      {5, "comment"}, {6, std::nullopt}, {-1, std::nullopt}};
  for (Case const& c : cases) EXPECT_EQ(searchKeyForMenuIndex(c.index), c.key) << c.index;
  struct Back {
    char const* key;
    int index;
  } const back[] = {{"artist", 1}, {"album", 2}, {"title", 3}, {"genre", 4},
                    {"comment", 5}, {"", 0},     {"year", 0}};
  for (Back const& c : back) EXPECT_EQ(menuIndexForSearchKey(c.key), c.index) << c.key;
}

TEST(SearchCategoriesTest, ChoosingChecksOneItem) {
  SearchField field;
  QList<QAction*> const items = field.categoryMenu()->actions();
  // Stops the test here, since the lines below index up to items[4].
  ASSERT_EQ(items.size(), 6);
  EXPECT_EQ(items[0]->text(), QStringLiteral("All Fields"));
  // No item has position -1, so a signal that does not come is noticed.
  int chosen = -1;
  QObject::connect(&field, &SearchField::categoryChosen, [&](int index) { chosen = index; });
  items[2]->trigger();
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(field.checkedCategory(), 2);
  items[4]->trigger();
  EXPECT_EQ(field.checkedCategory(), 4);
  // Choosing item 4 must also uncheck item 2, which checkedCategory() alone would not prove.
  EXPECT_FALSE(items[2]->isChecked());
}

// The separator stands only between two non-empty parts; a lone artist or title is copied bare.
TEST(CopyTextTest, ArtistAndTitle) {
  struct Case {
    char const* artist;
    char const* title;
    char const* text;
  } const cases[] = {{"Nina", "Blue", "Nina - Blue"},
                     {"", "Blue", "Blue"},
                     {"Nina", "", "Nina"},
                     {"", "", ""}};
  for (Case const& c : cases) EXPECT_EQ(songCopyText(c.artist, c.title), QString(c.text));
}

// The values follow 1 - index / (length + 5): the last of 10 letters gets 1 - 9/15 = 6/15, so it
// stays visible, and an empty text divides by 5 instead of zero.
TEST(BigMessageTest, FadesFromLeftToRight) {
  struct Case {
    int index;
    int length;
    float alpha;
  } const cases[] = {{0, 10, 1.0f}, {9, 10, 6.0f / 15.0f}, {5, 10, 1.0f - 5.0f / 15.0f},
                     {0, 0, 1.0f},  {33, 34, 6.0f / 39.0f}};
  for (Case const& c : cases)
    EXPECT_FLOAT_EQ(bigMessageAlpha(c.index, c.length), c.alpha) << c.index << "/" << c.length;
}

}  // namespace
}  // namespace Tulk
