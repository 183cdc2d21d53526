/*
 * Paints the song table's cells by column kind and turns left presses on rating icons into a
 * callback. Both paths look the column up first: painting branches to icons, the tinted speaker, a
 * dimmed link or Qt's own text drawing, while event handling takes up only presses in rating
 * columns. Icons are drawn and hit-tested from the same icon count, so the two must stay in step.
 * The hover cell has to be set before a repaint for a link to look hovered.
 */
#include "app/table/song_item_delegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "app/look/cocoa_theme_manager.h"
#include "app/look/image_tinting.h"
#include "app/table/icon_cell.h"
#include "app/table/song_columns.h"
#include "app/table/song_table_model.h"
#include "core/model/song.h"

namespace Tulk {

namespace {

// A column outside the list, such as -1 from an invalid index, counts as plain text and so gets
// Qt's default handling.
SongColumn::Kind kindOf(int column) {
  std::vector<SongColumn> const& columns = songColumns();
  if (column < 0 || column >= static_cast<int>(columns.size())) return SongColumn::kText;
  return columns[column].kind;
}

}  // namespace

SongItemDelegate::SongItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void SongItemDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                             QModelIndex const& index) const {
  SongColumn::Kind const kind = kindOf(index.column());
  if (kind == SongColumn::kRating || kind == SongColumn::kInstant) {
    paintIcons(painter, option, index, kind == SongColumn::kRating);
    return;
  }
  if (kind == SongColumn::kPlaying) {
    // The playing song's speaker in the theme's colour.
    QStyleOptionViewItem speaker(option);
    initStyleOption(&speaker, index);
    // The model's icon serves only as a flag that a speaker is due; its pixels are replaced.
    // Without one, just the cell's background is drawn.
    if (!speaker.icon.isNull()) {
      qreal const ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
      // Rendered in device pixels, then marked with the ratio: a 16 by 16 decoration at ratio 2
      // gives a 32 by 32 image that still covers 16 by 16.
      QImage image = imageNamedTintWithColor(QStringLiteral("volume"),
                                             CocoaThemeManager::sharedManager().songsPlayIconColor(),
                                             (QSizeF(speaker.decorationSize) * ratio).toSize());
      image.setDevicePixelRatio(ratio);
      speaker.icon = QIcon(QPixmap::fromImage(image));
    }
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // Drawn through the style, since the base class's paint would fill the option from the index
    // again and bring back the model's icon.
    style->drawControl(QStyle::CE_ItemViewItem, &speaker, painter, option.widget);
    return;
  }
  if (kind == SongColumn::kLink && index.row() == _hoverRow && index.column() == _hoverColumn) {
    QStyleOptionViewItem linked(option);
    // The style picks the group by whether the window is active, and HighlightedText when the row
    // is selected, so all four colours are dimmed. An alpha of 0.5 becomes 0.3.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      QColor colour = linked.palette.color(group, QPalette::Text);
      colour.setAlphaF(colour.alphaF() * 0.6f);
      linked.palette.setColor(group, QPalette::Text, colour);
      QColor selected = linked.palette.color(group, QPalette::HighlightedText);
      selected.setAlphaF(selected.alphaF() * 0.6f);
      linked.palette.setColor(group, QPalette::HighlightedText, selected);
    }
    QStyledItemDelegate::paint(painter, linked, index);
    return;
  }
  QStyledItemDelegate::paint(painter, option, index);
}

void SongItemDelegate::paintIcons(QPainter* painter, QStyleOptionViewItem const& option,
                                  QModelIndex const& index, bool rating) const {
  // The row's background and selection as for any cell, without text.
  QStyleOptionViewItem background(option);
  initStyleOption(&background, index);
  // Must follow initStyleOption, which fills in the model's text and icon.
  background.text.clear();
  background.icon = QIcon();
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

  SongTableModel const* model = qobject_cast<SongTableModel const*>(index.model());
  if (!model) return;
  boost::shared_ptr<ISong> const song = model->entryAt(index.row()).song();
  int const count = iconCount(song);
  for (int i = 0; i < count; ++i) {
    QPixmap const pixmap =
        rating ? iconPixmap(ratingIconName(song->rating()), ratingIconTint(song->rating()))
               : iconPixmap(QStringLiteral("brain"));
    // The painter is shared with later cells, so the opacity must not outlast this icon.
    painter->save();
    painter->setOpacity(rating ? 1.0 : kInstantIconAlpha);
    painter->drawPixmap(iconRect(option.rect, i), pixmap);
    painter->restore();
  }
}

bool SongItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   QStyleOptionViewItem const& option,
                                   QModelIndex const& index) {
  if (kindOf(index.column()) != SongColumn::kRating ||
      event->type() != QEvent::MouseButtonPress)
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  QMouseEvent const* press = static_cast<QMouseEvent const*>(event);
  if (press->button() != Qt::LeftButton) return false;
  SongTableModel const* songs = qobject_cast<SongTableModel const*>(model);
  if (!songs) return false;
  boost::shared_ptr<ISong> const song = songs->entryAt(index.row()).song();
  int const count = iconCount(song);
  // Measured from the cell's left edge: a press at x 130 in a cell starting at 100 gives 30.
  double const dx = press->position().x() - option.rect.x();
  if (!iconHitIndex(dx, iconsFullWidth(count), count)) return false;
  // Address and timestamp must both match, as a later event may reuse the same address. The stored
  // pointer is only compared, not followed.
  bool const repeated = event == _lastPress && press->timestamp() == _lastPressTime;
  _lastPress = event;
  _lastPressTime = press->timestamp();
  if (!repeated && _ratingClicked) _ratingClicked(song);
  // The press goes on to select the row, as anywhere else in the table.
  return false;
}

}  // namespace Tulk
