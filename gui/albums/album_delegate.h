// Draws one album cell: the picture centred in the icon square (the item
// asks for its art at the drawn pixel size), the title and, below it, the
// subtitle.
#ifndef TULK_GUI_ALBUMS_ALBUM_DELEGATE_H_
#define TULK_GUI_ALBUMS_ALBUM_DELEGATE_H_

#include <QStyledItemDelegate>

namespace Tulk {

// The cell size for square pictures of edge points: the picture and two
// lines of text under it.
QSize albumCellSize(int edge, int lineHeight);

class AlbumDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit AlbumDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, QStyleOptionViewItem const& option,
             QModelIndex const& index) const override;
  QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;
};

}  // namespace Tulk

#endif  // TULK_GUI_ALBUMS_ALBUM_DELEGATE_H_
