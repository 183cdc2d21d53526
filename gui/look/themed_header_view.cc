/*
 * Paints and measures the sections of a table header from the shared theme's colours and the core
 * theme's font. Each section is painted from back to front: background, separator and bottom line,
 * title, then the sort arrow if it is the sorted one. Painting and sizing both take their text
 * from sectionTitle, their font from titleFont and their insets from ThemedGeometry; they must
 * keep doing so, or a section sized to fit would still cut its title.
 */
#include "gui/look/themed_header_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include "gui/look/theme_manager.h"
#include "gui/look/painters.h"
#include "gui/look/themed_geometry.h"
#include "core/app/gradient.h"
#include "core/contracts/color.h"
#include "core/app/i_theme.h"

namespace Tulk {

ThemedHeaderView::ThemedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setHighlightSections(false);
  setSortIndicatorShown(true);
  // No logical index equals -1, so no section draws an arrow until setPrimarySort names one.
  setSortIndicator(-1, Qt::AscendingOrder);
}

void ThemedHeaderView::setCoreTheme(boost::shared_ptr<Gui::ITheme> const& theme) {
  _coreTheme = theme;
  // A header view paints its sections on the viewport, so that is the widget to refresh.
  viewport()->update();
}

QFont ThemedHeaderView::titleFont() const {
  QFont font = this->font();
  if (_coreTheme) {
    bool known = false;
    QFont const list = Gui::toQFont(_coreTheme->listTextStyle(false).font(), &known);
    // The list font replaces the header's own only when the conversion reports it as known; bold
    // is applied afterwards to whichever was kept.
    if (known) font = list;
  }
  font.setBold(true);
  return font;
}

void ThemedHeaderView::paintSection(QPainter* painter, QRect const& rect, int logicalIndex) const {
  ThemeManager const& theme = ThemeManager::sharedManager();
  QRectF const frame(rect);
  QGradientStops const gradient = theme.songsHeaderGradient();
  QColor line;
  QColor separatorEnd;
  painter->save();
  if (!gradient.isEmpty()) {
    Gui::fillVerticalGradient(*painter, frame, gradient);
    line = ThemeManager::white(140);
    separatorEnd = ThemeManager::white(131);
  } else {
    // The core's gradient runs from its first colour at the top; turned
    // upside down, as the header's downward coordinates turn it, the
    // section is white at the top and light grey at the bottom.
    painter->save();
    // Translating by top plus bottom and then flipping maps the frame onto itself: with top 10 and
    // bottom 34, y 10 goes to 34 and back. The inner save and restore confine the flip to the
    // background, or the title would be drawn upside down.
    painter->translate(0, frame.top() + frame.bottom());
    painter->scale(1, -1);
    float const grey = 237 / 255.f;
    Gui::paintInRect(Gui::Gradient(Gui::Color(grey, grey, grey, 1), Gui::Color(1, 1, 1, 1)), *painter, frame);
    painter->restore();
    line = ThemeManager::white(203);
    separatorEnd = Qt::white;
  }
  // The separator rises from the line colour at the bottom.
  QRectF const separator = ThemedGeometry::headerSeparator(frame);
  Gui::fillVerticalGradient(*painter, separator, {{0.0, separatorEnd}, {1.0, line}});
  painter->fillRect(ThemedGeometry::headerBottomLine(frame), line);

  QString const title = sectionTitle(logicalIndex);
  bool const sorted = isSortIndicatorShown() && logicalIndex == sortIndicatorSection();
  // A title too long for its column ends in an ellipsis before the arrow
  // instead of running under it.
  QRectF const titleRect = sorted ? ThemedGeometry::headerTitleRectBesideArrow(frame, title)
                                  : ThemedGeometry::headerTitleRect(frame, title);
  if (!title.isEmpty()) {
    QFont const font = titleFont();
    painter->setFont(font);
    painter->setPen(theme.songsHeaderTextColor());
    // Measured with the font just set on the painter, so the cut matches what is drawn.
    QString const shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight, titleRect.width());
    // Taking the top back up by 3 cancels the offset from headerTitleRect while the bottom stays 3
    // below the frame, so the text is centred 1.5 below the section's middle.
    painter->drawText(titleRect.adjusted(0, -3, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
  }
  if (sorted) {
    // A small triangle near the right edge, pointing the sort's way.
    QRectF const box = ThemedGeometry::headerSortArrowBox(frame);
    double const size = box.width();
    double const x = box.left();
    // Places the 5.25-high triangle around the middle. With the centre at 12, y is 10.25:
    // ascending has its base at 13.75 and its tip at 8.5, descending its base at 8.5 and its tip
    // at 13.75.
    double const y = frame.center().y() - size / 4;
    QPolygonF triangle;
    if (sortIndicatorOrder() == Qt::AscendingOrder) {
      triangle << QPointF(x, y + size / 2) << QPointF(x + size, y + size / 2) << QPointF(x + size / 2, y - size / 4);
    } else {
      triangle << QPointF(x, y - size / 4) << QPointF(x + size, y - size / 4) << QPointF(x + size / 2, y + size / 2);
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme.songsHeaderTextColor());
    painter->drawPolygon(triangle);
  }
  painter->restore();
}

QString ThemedHeaderView::sectionTitle(int logicalIndex) const {
  // Without a model the title is empty, which paintSection skips and widthShowingTitle measures as
  // zero.
  return model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                 : QString();
}

int ThemedHeaderView::widthShowingTitle(int logicalIndex) const {
  QString const title = sectionTitle(logicalIndex);
  return ThemedGeometry::headerWidthShowingTitle(title, QFontMetricsF(titleFont()).horizontalAdvance(title));
}

// Keeps the base class's height and replaces its width. Room for the arrow is counted even in
// unsorted sections, so sorting by a column at this width does not shorten its title.
QSize ThemedHeaderView::sectionSizeFromContents(int logicalIndex) const {
  QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
  size.setWidth(widthShowingTitle(logicalIndex));
  return size;
}

}  // namespace Tulk
