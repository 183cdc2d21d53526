// Draws the song table's cells: text cells in the table's text colour, link
// cells ("artist", "album", "albumArtist") under the pointer in the link
// highlight (the same colour at 0.6 of its alpha), and the icon cells of the
// "rating" and "currentInstant" columns. A left press on a rating icon asks
// for the song's next rating (once per press, however often the press is
// offered); the instant-mix icon does nothing.
//
// Text cells are drawn from laid-out texts kept by text, width and font, so
// that a screen of rows whose values repeat (artists, albums, genres, years,
// durations) lays each value out once.
//
// GUI thread only.
#ifndef TULK_APP_TABLE_SONG_ITEM_DELEGATE_H_
#define TULK_APP_TABLE_SONG_ITEM_DELEGATE_H_

#include <functional>

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <boost/shared_ptr.hpp>

namespace Tulk {

class ISong;
class SongTableModel;

class SongItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  typedef std::function<void(boost::shared_ptr<ISong> const&)> RatingClicked;

  explicit SongItemDelegate(QObject* parent = nullptr);

  // The cell under the pointer (-1 for none).
  void setHover(int row, int column) {
    _hoverRow = row;
    _hoverColumn = column;
  }
  void setRatingClicked(RatingClicked const& handler) { _ratingClicked = handler; }

  void paint(QPainter* painter, QStyleOptionViewItem const& option,
             QModelIndex const& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model,
                   QStyleOptionViewItem const& option, QModelIndex const& index) override;

 private:
  void paintIcons(QPainter* painter, QStyleOptionViewItem const& option,
                  QModelIndex const& index, bool rating) const;
  // A text cell: background and selection as Qt's item painter draws them,
  // then the text, elided to the cell, in the palette's text colour.
  void paintText(QPainter* painter, QStyleOptionViewItem& option, QModelIndex const& index,
                 bool link) const;
  // text laid out in font, elided to width with mode.
  QStaticText const& laidOut(QString const& text, QFont const& font, int width,
                             Qt::TextElideMode mode) const;

  int _hoverRow = -1;
  int _hoverColumn = -1;
  RatingClicked _ratingClicked;
  // The last press acted on: one press offered twice changes the rating once.
  QEvent const* _lastPress = nullptr;
  quint64 _lastPressTime = 0;
  // Laid-out texts of the font _textsFont, by text, width and elide mode.
  mutable QHash<QString, QStaticText> _texts;
  mutable QFont _textsFont;
};

}  // namespace Tulk

#endif  // TULK_APP_TABLE_SONG_ITEM_DELEGATE_H_
