/*
 * Feeds a flat list view from one vector of items. setItems writes each item's row into the item,
 * and itemChanged later uses that number to find the cell to redraw, so the list and the numbers
 * must change together. Lookups by row go through the bounds-checked item().
 */
#include "app/albums/album_browser_model.h"

namespace Tulk {

AlbumBrowserModel::AlbumBrowserModel(QObject* parent) : QAbstractListModel(parent) {}

void AlbumBrowserModel::setItems(std::vector<AlbumItemPtr> const& items) {
  beginResetModel();
  _items = items;
  for (std::size_t row = 0; row < _items.size(); ++row) _items[row]->setRow(static_cast<int>(row));
  endResetModel();
}

AlbumItem* AlbumBrowserModel::item(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= _items.size()) return nullptr;
  return _items[static_cast<std::size_t>(row)].get();
}

// The pointers are compared because a row number can outlive its list: an item numbered 3 in a
// replaced list meets a different item at row 3, or null in a shorter list.
void AlbumBrowserModel::itemChanged(AlbumItem const& item) {
  // An item of an earlier list has no cell any more.
  if (this->item(item.row()) != &item) return;
  QModelIndex const at = index(item.row());
  // data() has no value for this role; naming it just makes the view repaint the cell.
  emit dataChanged(at, at, {Qt::DecorationRole});
}

int AlbumBrowserModel::rowCount(QModelIndex const& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_items.size());
}

QVariant AlbumBrowserModel::data(QModelIndex const& index, int role) const {
  AlbumItem* const item = index.isValid() ? this->item(index.row()) : nullptr;
  if (!item) return QVariant();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return item->title();
    case SubtitleRole:
      return item->subtitle();
    case ItemRole:
      // Passed as a bare pointer without ownership, so it must be cast back to AlbumItem* and not
      // kept beyond the item's life.
      return QVariant::fromValue(static_cast<void*>(item));
    default:
      return QVariant();
  }
}

}  // namespace Tulk
