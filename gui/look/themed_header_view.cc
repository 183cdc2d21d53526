#include "gui/look/themed_header_view.h"

#include <QPainter>
#include <QPolygonF>

#include "gui/look/theme_manager.h"
#include "gui/look/painters.h"
#include "gui/look/themed_geometry.h"

namespace Tulk {

ThemedHeaderView::ThemedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setHighlightSections(false);
  setSortIndicatorShown(true);
  setSortIndicator(-1, Qt::AscendingOrder);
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
    Gui::fillVerticalGradient(*painter, frame, {{0.0, QColor(237, 237, 237)}, {1.0, Qt::white}});
    line = ThemeManager::white(203);
    separatorEnd = Qt::white;
  }
  QRectF const separator = ThemedGeometry::headerSeparator(frame);
  Gui::fillVerticalGradient(*painter, separator, {{0.0, line}, {1.0, separatorEnd}});
  painter->fillRect(ThemedGeometry::headerBottomLine(frame), line);

  QString const title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                : QString();
  QRectF const titleRect = ThemedGeometry::headerTitleRect(frame, title);
  if (!title.isEmpty()) {
    QFont font = this->font();
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(theme.songsHeaderTextColor());
    painter->drawText(titleRect.adjusted(0, -3, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
  }
  if (isSortIndicatorShown() && logicalIndex == sortIndicatorSection()) {
    // A small triangle near the right edge, pointing the sort's way.
    double const size = 7;
    double const x = frame.right() - 12;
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

}  // namespace Tulk
