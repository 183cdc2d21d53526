// Draws one album cell from the model's values: the picture
// (Qt::DecorationRole) fitted and centred in the icon square, the title
// (Qt::DisplayRole) and, below it, the subtitle
// (AlbumBrowserModel::SubtitleRole), in the theme's text attributes; a
// selected cell on a rounded highlight.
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
