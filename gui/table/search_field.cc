/*
 * Maps search-category menu positions to song keys and back, and builds the field with its menu.
 * The menu's check marks are the sole record of the chosen category, so checkCategory writes them
 * and checkedCategory reads them back.
 */
#include "gui/table/search_field.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

namespace Tulk {

namespace {

char const* const kCategoryTitles[] = {"All Fields", "Artist", "Album",
                                       "Title",      "Genre",  "Comment"};
// Runs parallel to the titles, and the index is also the menu position. Entry 0 is null and must
// not reach a std::string, so the lookups skip it.
char const* const kCategoryKeys[] = {nullptr, "artist", "album", "title", "genre", "comment"};
int const kCategoryCount = 6;

}  // namespace

std::optional<std::string> searchKeyForMenuIndex(int index) {
  if (index <= 0 || index >= kCategoryCount) return std::nullopt;
  return std::string(kCategoryKeys[index]);
}

int menuIndexForSearchKey(std::string const& key) {
  for (int i = 1; i < kCategoryCount; ++i)
    if (key == kCategoryKeys[i]) return i;
  return 0;
}

SearchField::SearchField(QWidget* parent) : ThemedSearchField(parent), _menu(new QMenu(this)) {
  setPlaceholderText(QStringLiteral("Search"));
  setClearButtonEnabled(true);
  for (int i = 0; i < kCategoryCount; ++i) {
    QAction* item = _menu->addAction(QString::fromLatin1(kCategoryTitles[i]));
    item->setCheckable(true);
    // triggered comes from choosing an item, not from setChecked, so checkCategory can be called
    // from code without a signal. Choosing the item already checked would toggle it off;
    // checkCategory turns it back on before listeners hear of the choice.
    connect(item, &QAction::triggered, this, [this, i] {
      checkCategory(i);
      emit categoryChosen(i);
    });
  }
  QAction* button = addAction(QIcon(QStringLiteral(":/images/search-categories.svg")),
                              QLineEdit::LeadingPosition);
  button->setToolTip(QStringLiteral("Search in"));
  connect(button, &QAction::triggered, this,
          [this] { _menu->popup(mapToGlobal(rect().bottomLeft())); });
}

void SearchField::checkCategory(int index) {
  QList<QAction*> const items = _menu->actions();
  for (int i = 0; i < items.size(); ++i) items[i]->setChecked(i == index);
}

int SearchField::checkedCategory() const {
  QList<QAction*> const items = _menu->actions();
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->isChecked()) return i;
  return -1;
}

}  // namespace Tulk
