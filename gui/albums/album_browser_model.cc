/*
 * Serves the grid's cells from a shared, read-only list of groupings and a parallel vector of
 * items that start null and are filled by item(). Of the roles, only the picture makes items.
 * setGroupings() swaps the list and empties what is indexed by row, while old pictures cross over
 * by grouping id, since a row may now mean another album. data() records the rows that hold art,
 * so that releaseArtOutside() need not walk the whole list.
 */
#include "gui/albums/album_browser_model.h"

namespace Tulk {

AlbumBrowserModel::AlbumBrowserModel(ItemFactory const& factory, QObject* parent)
    : QAbstractListModel(parent),
      _factory(factory),
      _groupings(std::make_shared<std::vector<SongGrouping> const>()) {}

void AlbumBrowserModel::setGroupings(Groupings const& groupings) {
  beginResetModel();
  // Pictures cross one reload only: a row whose item was not made since the last reload has none
  // to pass on.
  _previousPictures.clear();
  for (AlbumItemPtr const& item : _items) {
    if (!item) continue;
    QImage const shown = item->shownPicture();
    if (!shown.isNull()) _previousPictures[item->grouping().id()] = shown;
  }
  _groupings = groupings;
  _items.clear();
  _items.resize(_groupings->size());
  // These rows number the old list; left in, they could point past the end of a shorter one.
  _rowsHoldingArt.clear();
  endResetModel();
}

AlbumItem* AlbumBrowserModel::item(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= _groupings->size()) return nullptr;
  AlbumItemPtr& item = _items[static_cast<std::size_t>(row)];
  if (!item) {
    SongGrouping const& grouping = (*_groupings)[static_cast<std::size_t>(row)];
    item = _factory(grouping);
    item->setRow(row);
    auto const previous = _previousPictures.find(grouping.id());
    if (previous != _previousPictures.end()) item->showMeanwhile(previous->second);
  }
  return item.get();
}

void AlbumBrowserModel::itemChanged(AlbumItem const& item) {
  // An item of an earlier list has no cell any more.
  int const row = item.row();
  if (row < 0 || static_cast<std::size_t>(row) >= _items.size() ||
      _items[static_cast<std::size_t>(row)].get() != &item)
    return;
  QModelIndex const at = index(row);
  emit dataChanged(at, at, {Qt::DecorationRole});
}

void AlbumBrowserModel::releaseArtOutside(int first, int last) {
  // The recorded rows are valid indexes, as the record is emptied with each new list. With first
  // above last, all of them let go.
  for (auto row = _rowsHoldingArt.begin(); row != _rowsHoldingArt.end();) {
    if (*row >= first && *row <= last) {
      ++row;
      continue;
    }
    if (AlbumItemPtr const& item = _items[static_cast<std::size_t>(*row)]) item->releaseArt();
    row = _rowsHoldingArt.erase(row);
  }
}

int AlbumBrowserModel::rowCount(QModelIndex const& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_groupings->size());
}

QVariant AlbumBrowserModel::data(QModelIndex const& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(_groupings->size())) return QVariant();
  SongGrouping const& grouping = (*_groupings)[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return QString::fromStdString(grouping.title());
    case SubtitleRole:
      return QString::fromStdString(grouping.subtitle());
    case Qt::DecorationRole: {
      if (_pictureDimension <= 0) return QVariant();
      AlbumItem* const shown = item(index.row());
      QImage const picture = shown->picture(_pictureDimension);
      // Asked after picture(), which subscribes to the art: before it, a new item would hold none
      // and its row would go unrecorded.
      if (shown->holdsArt()) _rowsHoldingArt.insert(index.row());
      return picture;
    }
    default:
      return QVariant();
  }
}

}  // namespace Tulk
