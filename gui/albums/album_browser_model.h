// The album grid's model: the groupings the grid shows, replaced as a
// whole when the browser reloads (the grid is laid out anew then). A cell's
// values come as roles: its title (Qt::DisplayRole), its subtitle
// (SubtitleRole) and its picture (Qt::DecorationRole, a QImage, null while
// there is none). The item of a cell (its art and picture) is made when the
// cell's picture is first asked for, and asking is what sets the art and
// the picture in motion, at the picture dimension in device pixels: a grid
// asks only for the cells it draws, so a list of thousands costs little
// until it is drawn. Cells that leave the view let go of their art, so that
// after a long scroll the covers in view come first. A single item's
// picture changing redraws only its cell. A new item of a grouping that had
// a drawn cell before the reload shows the old cell's picture until its own
// is made, so that a reload does not blank the covers in view.
//
// Main thread only.
#ifndef TULK_GUI_ALBUMS_ALBUM_BROWSER_MODEL_H_
#define TULK_GUI_ALBUMS_ALBUM_BROWSER_MODEL_H_

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QAbstractListModel>

#include "gui/albums/album_item.h"

namespace Tulk {

class AlbumBrowserModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { SubtitleRole = Qt::UserRole + 1 };
  typedef std::function<AlbumItemPtr(SongGrouping const&)> ItemFactory;
  // Shared with the controller: lists of thousands are not copied.
  typedef std::shared_ptr<std::vector<SongGrouping> const> Groupings;

  explicit AlbumBrowserModel(ItemFactory const& factory, QObject* parent = nullptr);

  void setGroupings(Groupings const& groupings);
  // The edge, in device pixels, pictures are made at (none before it is
  // set: the picture role is empty then).
  void setPictureDimension(int pixels) { _pictureDimension = pixels; }
  int pictureDimension() const { return _pictureDimension; }
  std::vector<SongGrouping> const& groupings() const { return *_groupings; }
  // The row's item, made on first use; null outside the rows. Reading it
  // asks for nothing.
  AlbumItem* item(int row) const;
  // The item's cell is drawn again.
  void itemChanged(AlbumItem const& item);
  // The items of the rows outside first..last let go of their art.
  void releaseArtOutside(int first, int last);

  int rowCount(QModelIndex const& parent = QModelIndex()) const override;
  QVariant data(QModelIndex const& index, int role) const override;

 private:
  ItemFactory _factory;
  Groupings _groupings;
  int _pictureDimension = 0;
  mutable std::vector<AlbumItemPtr> _items;
  // The rows whose items asked for art and may still hold it.
  mutable std::set<int> _rowsHoldingArt;
  // The pictures of the previous list's drawn cells, by grouping id.
  std::map<std::string, QImage> _previousPictures;
};

}  // namespace Tulk

#endif  // TULK_GUI_ALBUMS_ALBUM_BROWSER_MODEL_H_
