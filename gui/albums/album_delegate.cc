/*
 * Lays out and paints a cell from the top down: picture square, gap, title line, subtitle line.
 * The square's edge comes from the view's icon size through decorationSize, in sizeHint() and
 * paint() alike, so the two agree on the geometry. Painting reads the picture role from the model,
 * which is what starts the loading of a cell's art.
 */
#include "gui/albums/album_delegate.h"

#include <QPainter>

#include "gui/albums/album_browser_model.h"
#include "gui/look/theme_manager.h"

namespace Tulk {

namespace {

// Title and subtitle sit a little below the picture.
int const kTextGap = 4;

}  // namespace

QSize albumCellSize(int edge, int lineHeight) {
  return QSize(edge, edge + kTextGap + 2 * lineHeight);
}

AlbumDelegate::AlbumDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// The title's line height stands for both lines, so a subtitle font taller than the title's would
// not fit the cell.
QSize AlbumDelegate::sizeHint(QStyleOptionViewItem const& option, QModelIndex const&) const {
  int const edge = option.decorationSize.width();
  TextAttributes const title = ThemeManager::sharedManager().albumViewTitleAttributes();
  return albumCellSize(edge, QFontMetrics(title.font).height());
}

void AlbumDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                          QModelIndex const& index) const {
  int const edge = option.decorationSize.width();
  // The square is centred across the cell but starts at its top, as the text takes the rest of the
  // height.
  QRect const square(option.rect.left() + (option.rect.width() - edge) / 2, option.rect.top(), edge,
                     edge);
  if (option.state & QStyle::State_Selected) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(81, 121, 198));
    // The highlight reaches 4 beyond the square on each side, so it shows as a frame even around a
    // picture that fills the square.
    painter->drawRoundedRect(square.adjusted(-4, -4, 4, 4), 6, 6);
    painter->restore();
  }
  QImage const picture = index.data(Qt::DecorationRole).value<QImage>();
  if (!picture.isNull()) {
    // Keeps the proportions: a 600 by 300 picture in a square of 100 is drawn 100 by 50, with
    // equal room above and below.
    QSize const fitted = picture.size().scaled(square.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), fitted);
    target.moveCenter(square.center());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, picture);
    painter->restore();
  }
  // Titles and subtitles in the visual theme's text attributes.
  ThemeManager const& theme = ThemeManager::sharedManager();
  TextAttributes const titleLook = theme.albumViewTitleAttributes();
  TextAttributes const subtitleLook = theme.albumViewSubtitleAttributes();
  QFontMetrics const titleMetrics(titleLook.font);
  // QRect's bottom() is the last row inside the rectangle, not the one after it. For a cell at 0
  // with edge 100 it is 99, so the title starts at 103; with a height of 16 it ends at 118 and the
  // subtitle starts at 119.
  QRect title(option.rect.left(), square.bottom() + kTextGap, option.rect.width(),
              titleMetrics.height());
  painter->save();
  painter->setPen(titleLook.foreground);
  painter->setFont(titleLook.font);
  painter->drawText(title, Qt::AlignHCenter | Qt::AlignTop,
                    titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                            title.width()));
  QFontMetrics const subtitleMetrics(subtitleLook.font);
  QRect const subtitle(title.left(), title.bottom() + 1, title.width(), subtitleMetrics.height());
  painter->setFont(subtitleLook.font);
  painter->setPen(subtitleLook.foreground);
  painter->drawText(subtitle, Qt::AlignHCenter | Qt::AlignTop,
                    subtitleMetrics.elidedText(index.data(AlbumBrowserModel::SubtitleRole).toString(),
                                               Qt::ElideRight, subtitle.width()));
  painter->restore();
}

}  // namespace Tulk
