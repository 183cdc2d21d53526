#include "gui/table/song_item_delegate.h"

#include <algorithm>

#include <QApplication>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "gui/common/paintable_image.h"
#include "gui/look/theme_manager.h"
#include "gui/look/image_tinting.h"
#include "gui/look/painters.h"
#include "gui/look/themed_palettes.h"
#include "gui/table/icon_cell.h"
#include "gui/table/song_columns.h"
#include "gui/table/song_table_model.h"
#include "core/app/i_theme.h"
#include "core/contracts/i_paintable.h"

namespace Tulk {

namespace {

// The kind the model gives the cell; a text cell for any other answer.
SongColumn::Kind kindOf(QModelIndex const& index) {
  int const kind = index.data(SongTableModel::CellKindRole).toInt();
  switch (kind) {
    case SongColumn::kLink:
    case SongColumn::kPlaying:
    case SongColumn::kRating:
    case SongColumn::kInstant:
      return static_cast<SongColumn::Kind>(kind);
    default:
      return SongColumn::kText;
  }
}

}  // namespace

SongItemDelegate::SongItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

SongItemDelegate::~SongItemDelegate() = default;

void SongItemDelegate::setTheme(boost::shared_ptr<Gui::ITheme> const& theme) {
  _theme = theme;
  _themeRatings.clear();
}

void SongItemDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                             QModelIndex const& index) const {
  SongColumn::Kind const kind = kindOf(index);
  QStyleOptionViewItem cell(option);
  if (kind == SongColumn::kRating || kind == SongColumn::kInstant) {
    paintIcons(painter, cell, index, kind == SongColumn::kRating);
    return;
  }
  if (kind == SongColumn::kPlaying) {
    paintSpeaker(painter, cell, index);
    return;
  }
  paintText(painter, cell, index,
            kind == SongColumn::kLink && index.row() == _hoverRow &&
                index.column() == _hoverColumn);
}

void SongItemDelegate::paintSpeaker(QPainter* painter, QStyleOptionViewItem& option,
                                    QModelIndex const& index) const {
  initStyleOption(&option, index);
  if (option.icon.isNull()) {
    // Every row but the played one: an empty cell.
    paintPanel(painter, option);
    paintFocus(painter, option);
    return;
  }
  qreal const ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
  QColor const colour = ThemeManager::sharedManager().songsPlayIconColor();
  QSize const size = (QSizeF(option.decorationSize) * ratio).toSize();
  QString const key = QStringLiteral("%1 %2x%3 %4")
                          .arg(colour.name(QColor::HexArgb))
                          .arg(size.width())
                          .arg(size.height())
                          .arg(ratio);
  if (key != _speakerKey) {
    QImage image = imageNamedTintWithColor(QStringLiteral("volume"), colour, size);
    image.setDevicePixelRatio(ratio);
    _speaker = QPixmap::fromImage(image);
    _speakerKey = key;
  }
  option.icon = QIcon(_speaker);
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);
}

void SongItemDelegate::paintPanel(QPainter* painter, QStyleOptionViewItem const& option) {
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, option.widget);
}

void SongItemDelegate::paintFocus(QPainter* painter, QStyleOptionViewItem const& option) {
  if (!(option.state & QStyle::State_HasFocus)) return;
  QWidget const* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  QStyleOptionFocusRect focus;
  focus.QStyleOption::operator=(option);
  focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, widget);
  focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
  QPalette::ColorGroup const group =
      (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  focus.backgroundColor = option.palette.color(
      group, (option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
  style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
}

void SongItemDelegate::paintText(QPainter* painter, QStyleOptionViewItem& option,
                                 QModelIndex const& index, bool link) const {
  initStyleOption(&option, index);
  if (link) {
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      QColor colour = option.palette.color(group, QPalette::Text);
      colour.setAlphaF(colour.alphaF() * 0.6f);
      option.palette.setColor(group, QPalette::Text, colour);
      QColor selected = option.palette.color(group, QPalette::HighlightedText);
      selected.setAlphaF(selected.alphaF() * 0.6f);
      option.palette.setColor(group, QPalette::HighlightedText, selected);
    }
  }
  paintPanel(painter, option);

  if (!option.text.isEmpty()) {
    QRect const area = textArea(option);
    QStaticText const text = laidOut(option.text, option.font, area.width(), option.textElideMode);
    // Placed as Qt's item painter places its text layout: whole pixels
    // down, and along the line at the fraction the text's width leaves.
    QSizeF const size = text.size();
    Qt::Alignment const align = QStyle::visualAlignment(option.direction, option.displayAlignment);
    QPointF placed(area.left(), QStyle::alignedRect(option.direction, option.displayAlignment,
                                                    size.toSize(), area).top());
    if (align & Qt::AlignRight)
      placed.rx() += area.width() - size.width();
    else if (align & Qt::AlignHCenter)
      placed.rx() += (area.width() - size.width()) / 2;
    QPalette::ColorGroup group = QPalette::Disabled;
    if (option.state & QStyle::State_Enabled)
      group = (option.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
    bool const selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText
                                                         : QPalette::Text));
    painter->drawStaticText(placed, text);
    painter->restore();
  }

  paintFocus(painter, option);
}

QRect SongItemDelegate::textArea(QStyleOptionViewItem const& option) {
  QWidget const* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  int const margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  return option.rect.adjusted(margin, 0, -margin, 0);
}

void SongItemDelegate::prepare(QStyleOptionViewItem const& option, QModelIndex const& index) const {
  SongColumn::Kind const kind = kindOf(index);
  if (kind != SongColumn::kText && kind != SongColumn::kLink) return;
  QStyleOptionViewItem cell(option);
  initStyleOption(&cell, index);
  if (cell.text.isEmpty()) return;
  laidOut(cell.text, cell.font, textArea(cell).width(), cell.textElideMode);
}

bool SongItemDelegate::isPrepared(QStyleOptionViewItem const& option,
                                  QModelIndex const& index) const {
  SongColumn::Kind const kind = kindOf(index);
  if (kind != SongColumn::kText && kind != SongColumn::kLink) return true;
  QStyleOptionViewItem cell(option);
  initStyleOption(&cell, index);
  if (cell.text.isEmpty()) return true;
  for (std::unique_ptr<FontTexts> const& texts : _fonts) {
    if (texts->font == cell.font)
      return keptText(*texts, cell.text, textArea(cell).width(), cell.textElideMode) != nullptr;
  }
  return false;
}

QStaticText SongItemDelegate::laidOut(QString const& text, QFont const& font, int width,
                                      Qt::TextElideMode mode) const {
  FontTexts& texts = textsOf(font);
  // A text that fits is kept once, whole, and drawn at every width it fits
  // in: rows repeat artists, albums and genres, and a column can be resized.
  LaidOutText const* whole = nullptr;
  if (LaidOutText const* kept = keptText(texts, text, width, mode, &whole)) return kept->text;
  LaidOutKey const wholeKey{text, kWholeText, Qt::ElideNone};
  LaidOutKey const key{text, width, mode};

  // One line, as the item view shows a value.
  QString line = text;
  line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar::LineSeparator, QLatin1Char(' '));
  // The width of the laid-out whole text is the width the cut compares with
  // the cell's, except for spaces at its end (a line's width leaves them
  // out) and for texts of several variants (the cut picks one).
  bool const wholeWidthDecides = mode != Qt::ElideNone && !line.isEmpty() &&
                                 !line.back().isSpace() && !line.contains(QChar(0x9c));
  bool wholeKnown = whole != nullptr;
  if (!wholeKnown && wholeWidthDecides && roughWidth(texts, line) <= width) {
    // Likely to fit: one layout of the whole text both measures and draws it.
    QStaticText laid = prepared(line, font);
    qreal const needs = laid.size().width();
    texts.texts.insert(wholeKey, new LaidOutText{laid, needs});
    if (needs <= width) return laid;
    wholeKnown = true;
  }
  // Cut to the cell before the one layout that is kept: the cut measures
  // the whole text once and hands it back as it is when it fits, so a text
  // too wide for its cell is not laid out whole first.
  QString const cut = texts.metrics.elidedText(line, mode, width);
  QStaticText laid = prepared(cut, font);
  if (cut == line && wholeWidthDecides && !wholeKnown) {
    texts.texts.insert(wholeKey, new LaidOutText{laid, laid.size().width()});
    return laid;
  }
  // Full: the least recently drawn text goes.
  texts.texts.insert(key, new LaidOutText{laid, 0});
  return laid;
}

SongItemDelegate::LaidOutText const* SongItemDelegate::keptText(FontTexts& texts,
                                                               QString const& text, int width,
                                                               Qt::TextElideMode mode,
                                                               LaidOutText const** wholeText) {
  LaidOutText const* whole = texts.texts.object(LaidOutKey{text, kWholeText, Qt::ElideNone});
  if (wholeText) *wholeText = whole;
  if (whole && whole->fitsWithin <= width) return whole;
  return texts.texts.object(LaidOutKey{text, width, mode});
}

SongItemDelegate::FontTexts& SongItemDelegate::textsOf(QFont const& font) const {
  for (auto kept = _fonts.begin(); kept != _fonts.end(); ++kept) {
    if (!((*kept)->font == font)) continue;
    if (kept != _fonts.begin()) std::rotate(_fonts.begin(), kept, kept + 1);
    return *_fonts.front();
  }
  // A theme's new font lays everything out again; the font least recently
  // drawn in goes.
  if (_fonts.size() >= kKeptFonts) _fonts.pop_back();
  auto texts = std::make_unique<FontTexts>(font);
  // A few screens' worth of values.
  texts->texts.setMaxCost(4096);
  for (int c = 0; c < kMeasuredChars; ++c)
    texts->advances[c] =
        c < 32 ? texts->metrics.maxWidth() : texts->metrics.horizontalAdvance(QChar(c));
  _fonts.insert(_fonts.begin(), std::move(texts));
  return *_fonts.front();
}

qreal SongItemDelegate::roughWidth(FontTexts const& texts, QString const& line) {
  // Each character's own advance (the widest for the rest): shaping moves
  // it a little, so this only guesses which way the cut goes.
  qreal width = 0;
  for (QChar const c : line)
    width += c.unicode() < kMeasuredChars ? texts.advances[c.unicode()] : texts.metrics.maxWidth();
  return width;
}

QStaticText SongItemDelegate::prepared(QString const& line, QFont const& font) {
  QStaticText laid(line);
  laid.setTextFormat(Qt::PlainText);
  laid.prepare(QTransform(), font);
  return laid;
}

size_t qHash(SongItemDelegate::LaidOutKey const& key, size_t seed) {
  return qHashMulti(seed, key.text, key.width, static_cast<int>(key.mode));
}

QPixmap SongItemDelegate::ratingPixmap(int rating, bool selected) const {
  if (!_theme || !ThemeManager::sharedManager().isDark())
    return iconPixmap(ratingIconName(rating), ratingIconTint(rating));
  // Keyed by rating, and apart for a selected row.
  int const key = rating * 2 + (selected ? 1 : 0);
  auto found = _themeRatings.find(key);
  if (found != _themeRatings.end()) return found->second;
  QImage image;
  boost::shared_ptr<Gui::IPaintable> const paintable = _theme->ratingImage(rating);
  if (paintable) image = imageFromPaintable(*paintable);
  QColor const tint = selected ? ratingOnSelection(ThemeManager::sharedManager(), isRated(rating)).tint
                               : QColor();
  if (!image.isNull() && tint.isValid()) image = imageTintedWithColor(image, tint);
  return _themeRatings.emplace(key, QPixmap::fromImage(image)).first->second;
}

void SongItemDelegate::paintIcons(QPainter* painter, QStyleOptionViewItem& option,
                                  QModelIndex const& index, bool rating) const {
  // The row's background and selection as for any cell, without text.
  initStyleOption(&option, index);
  paintPanel(painter, option);
  int const count = index.data(SongTableModel::IconCountRole).toInt();
  int const value = index.data(SongTableModel::RatingRole).toInt();
  bool const selected = option.state & QStyle::State_Selected;
  double const ratingOpacity =
      selected ? ratingOnSelection(ThemeManager::sharedManager(), isRated(value)).opacity : 1.0;
  for (int i = 0; i < count; ++i) {
    QPixmap const pixmap = rating ? ratingPixmap(value, selected) : iconPixmap(QStringLiteral("brain"));
    if (pixmap.isNull()) continue;
    painter->save();
    painter->setOpacity(rating ? ratingOpacity : kInstantIconAlpha);
    painter->drawPixmap(iconRect(option.rect, i), pixmap);
    painter->restore();
  }
  paintFocus(painter, option);
}

bool SongItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   QStyleOptionViewItem const& option,
                                   QModelIndex const& index) {
  if (kindOf(index) != SongColumn::kRating ||
      event->type() != QEvent::MouseButtonPress)
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  QMouseEvent const* press = static_cast<QMouseEvent const*>(event);
  if (press->button() != Qt::LeftButton) return false;
  int const count = index.data(SongTableModel::IconCountRole).toInt();
  double const dx = press->position().x() - option.rect.x();
  if (!iconHitIndex(dx, iconsFullWidth(count), count)) return false;
  bool const repeated = event == _lastPress && press->timestamp() == _lastPressTime;
  _lastPress = event;
  _lastPressTime = press->timestamp();
  if (!repeated) model->setData(index, QVariant(), SongTableModel::NextRatingRole);
  // The press goes on to select the row, as anywhere else in the table.
  return false;
}

}  // namespace Tulk
