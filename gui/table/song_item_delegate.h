// Draws the song table's cells: text cells in the table's text colour, link
// cells ("artist", "album", "albumArtist") under the pointer in the link
// highlight (the same colour at 0.6 of its alpha), and the icon cells of the
// "rating" and "currentInstant" columns. As in Qt's Star Delegate example,
// everything a cell shows comes from the model's roles (SongTableModel's
// CellKindRole for the kind of cell, IconCountRole and RatingRole for the
// icons; a cell without a kind is a text cell), so any model in between
// passes it on; painting only draws. A left press on a rating icon asks
// the model for the song's next rating (NextRatingRole; once per press,
// however often the press is offered); the instant-mix icon does nothing.
//
// The rating pictures follow the visual theme in use at each paint: the
// default theme's own tints, and in a theme with an image prefix (the dark
// one) the core theme's rating images.
//
// Text cells are drawn from laid-out texts kept by text, width and font, so
// that a screen of rows whose values repeat (artists, albums, genres, years,
// durations) lays each value out once; a text that fits its cell is kept
// whole and drawn at any width it fits in. The least recently drawn texts make
// room for new ones one at a time, so scrolling never lays out a whole
// screen again at once. The view can have cells laid out before they are
// shown (prepare), in the idle time after a scroll, so that the next page
// comes up with its texts already laid out; what a prepared cell keeps is
// found only by the same text, width and font.
//
// GUI thread only.
#ifndef TULK_GUI_TABLE_SONG_ITEM_DELEGATE_H_
#define TULK_GUI_TABLE_SONG_ITEM_DELEGATE_H_

#include <map>
#include <memory>
#include <vector>

#include <QCache>
#include <QFont>
#include <QFontMetricsF>
#include <QPixmap>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <boost/shared_ptr.hpp>

namespace Gui {
class ITheme;
}

namespace Tulk {


class SongItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit SongItemDelegate(QObject* parent = nullptr);
  ~SongItemDelegate() override;

  // The cell under the pointer (-1 for none).
  void setHover(int row, int column) {
    _hoverRow = row;
    _hoverColumn = column;
  }
  // The core theme whose rating images a prefixed visual theme shows (none:
  // the default theme's pictures everywhere).
  void setTheme(boost::shared_ptr<Gui::ITheme> const& theme);

  // The picture the rating cell shows for rating in the visual theme in use.
  QPixmap ratingPixmap(int rating, bool selected) const;

  // What a laid-out text is kept by.
  struct LaidOutKey {
    QString text;
    int width;
    Qt::TextElideMode mode;
    bool operator==(LaidOutKey const& other) const {
      return width == other.width && mode == other.mode && text == other.text;
    }
  };

  void paint(QPainter* painter, QStyleOptionViewItem const& option,
             QModelIndex const& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model,
                   QStyleOptionViewItem const& option, QModelIndex const& index) override;
  // Lays out the text that painting index in option.rect draws, as painting
  // lays it out; cells of pictures have nothing to lay out.
  void prepare(QStyleOptionViewItem const& option, QModelIndex const& index) const;
  // Painting index in option.rect would find its text laid out (a cell of
  // pictures or without text has none to lay out).
  bool isPrepared(QStyleOptionViewItem const& option, QModelIndex const& index) const;

 private:
  void paintIcons(QPainter* painter, QStyleOptionViewItem& option,
                  QModelIndex const& index, bool rating) const;
  // The "#" cell: the played song's speaker in the theme's colour.
  void paintSpeaker(QPainter* painter, QStyleOptionViewItem& option,
                    QModelIndex const& index) const;
  // A text cell: background and selection as Qt's item painter draws them,
  // then the text, elided to the cell, in the palette's text colour.
  void paintText(QPainter* painter, QStyleOptionViewItem& option, QModelIndex const& index,
                 bool link) const;
  // The cell's background and selection, and its focus frame, as Qt's item
  // painter draws them around a cell's contents.
  static void paintPanel(QPainter* painter, QStyleOptionViewItem const& option);
  static void paintFocus(QPainter* painter, QStyleOptionViewItem const& option);
  // Where a text cell's text goes: the cell less the focus frame's margins.
  static QRect textArea(QStyleOptionViewItem const& option);
  // text laid out in font, elided to width with mode.
  QStaticText laidOut(QString const& text, QFont const& font, int width,
                      Qt::TextElideMode mode) const;
  static QStaticText prepared(QString const& line, QFont const& font);

  // A laid-out text; a whole text is drawn in any cell at least fitsWithin
  // wide.
  struct LaidOutText {
    QStaticText text;
    qreal fitsWithin;
  };
  // The width in the key of a whole text.
  static int const kWholeText = -1;
  // The advances of the first characters of a font.
  static int const kMeasuredChars = 128;
  // The texts laid out in one font, by text, width and elide mode; a whole
  // text that fits by text alone.
  struct FontTexts {
    explicit FontTexts(QFont const& f) : font(f), metrics(f) {}
    QFont font;
    QFontMetricsF metrics;
    qreal advances[kMeasuredChars] = {};
    QCache<LaidOutKey, LaidOutText> texts;
  };
  // The texts of font, kept first from now on.
  FontTexts& textsOf(QFont const& font) const;
  // The laid-out text kept in texts for text at width with mode, if any;
  // wholeText (if given) is set to the whole text kept, fitting or not.
  static LaidOutText const* keptText(FontTexts& texts, QString const& text, int width,
                                     Qt::TextElideMode mode,
                                     LaidOutText const** wholeText = nullptr);
  // About the width of line laid out in the font of texts, from its
  // characters' advances alone.
  static qreal roughWidth(FontTexts const& texts, QString const& line);

  int _hoverRow = -1;
  int _hoverColumn = -1;
  // The last press acted on: one press offered twice changes the rating once.
  QEvent const* _lastPress = nullptr;
  quint64 _lastPressTime = 0;
  // The fonts texts were laid out in, the most recently drawn in first: the
  // table's own and the bold one of the played row, so that a screen with
  // the played row on it keeps the texts of both.
  static std::size_t const kKeptFonts = 2;
  mutable std::vector<std::unique_ptr<FontTexts>> _fonts;
  boost::shared_ptr<Gui::ITheme> _theme;
  // The core theme's rating pictures, by rating.
  mutable std::map<int, QPixmap> _themeRatings;
  // The speaker of the "#" cell, for its colour, size and pixel ratio.
  mutable QPixmap _speaker;
  mutable QString _speakerKey;
};

size_t qHash(SongItemDelegate::LaidOutKey const& key, size_t seed = 0);

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_SONG_ITEM_DELEGATE_H_
