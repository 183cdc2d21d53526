// The album grid's model: the items the grid shows, replaced as a whole
// when the browser reloads (the grid is laid out anew then); a single
// item's picture changing redraws only its cell.
//
// Main thread only.
#ifndef TULK_APP_ALBUMS_ALBUM_BROWSER_MODEL_H_
#define TULK_APP_ALBUMS_ALBUM_BROWSER_MODEL_H_

#include <vector>

#include <QAbstractListModel>

#include "app/albums/album_item.h"

namespace Tulk {

class AlbumBrowserModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { SubtitleRole = Qt::UserRole + 1, ItemRole };

  explicit AlbumBrowserModel(QObject* parent = nullptr);

  void setItems(std::vector<AlbumItemPtr> const& items);
  std::vector<AlbumItemPtr> const& items() const { return _items; }
  // Null outside the rows.
  AlbumItem* item(int row) const;
  // The item's cell is drawn again.
  void itemChanged(AlbumItem const& item);

  int rowCount(QModelIndex const& parent = QModelIndex()) const override;
  QVariant data(QModelIndex const& index, int role) const override;

 private:
  std::vector<AlbumItemPtr> _items;
};

}  // namespace Tulk

#endif  // TULK_APP_ALBUMS_ALBUM_BROWSER_MODEL_H_
