/*
 * Paints a row in layers, each over the one before: category gradient or plain fill, edge lines,
 * then the selection with its border. Drawing is clipped to the dirty part, but gradients span the
 * whole row, so a partial repaint matches a full one.
 */
#include "gui/look/sidebar_row_painter.h"

#include <QPainter>

#include "gui/look/theme_manager.h"
#include "gui/look/painters.h"

namespace Tulk {

void paintSidebarRow(QPainter& painter, ThemeManager const& theme, QRect const& row,
                     QRect const& dirty, SidebarRowKind kind, bool selected) {
  if (kind == SidebarRowKind::Spacer) return;
  QRect const area = dirty.intersected(row);
  if (area.isEmpty()) return;
  painter.save();
  painter.setClipRect(area);
  // Empty for a playlist row, and for a header when the theme has no category gradient; both then
  // take the plain fill.
  QGradientStops const headerGradient =
      kind == SidebarRowKind::Header ? theme.playlistCategoryGradient() : QGradientStops();
  QColor const fill = theme.playlistsRowColor();
  bool const themedRow = !headerGradient.isEmpty() || fill.isValid();
  if (!headerGradient.isEmpty()) {
    Gui::fillVerticalGradient(painter, QRectF(row), Gui::reversedStops(headerGradient));
  } else if (fill.isValid()) {
    painter.fillRect(area, fill);
  }
  if (themedRow) {
    if (area.top() == row.top()) painter.fillRect(QRect(area.left(), row.top(), area.width(), 1), theme.playlistsRowColorTop());
    // QRect::bottom() is the last row inside: top 0 and height 20 give 19. An area ending at 18
    // passes too, but the clip hides the line.
    if (area.bottom() >= row.bottom() - 1) {
      painter.fillRect(QRect(area.left(), row.bottom(), area.width(), 1), theme.playlistsRowColorBottom());
    }
  }
  QGradientStops const selection = theme.playlistsRowSelectedGradient();
  if (selected && kind == SidebarRowKind::Playlist && !selection.isEmpty()) {
    Gui::fillVerticalGradient(painter, QRectF(row), Gui::reversedStops(selection));
    QColor const border = theme.playlistsRowSelectionBorder();
    painter.fillRect(QRect(area.left(), row.bottom(), area.width(), 1), border);
    painter.fillRect(QRect(row.left(), area.top(), 1, area.height()), border);
    painter.fillRect(QRect(row.right(), area.top(), 1, area.height()), border);
  }
  painter.restore();
}

QColor sidebarTextColor(ThemeManager const& theme, SidebarRowKind kind, bool selected) {
  // Tested before the selection, so a selected header keeps its own colour.
  if (kind == SidebarRowKind::Header) return theme.playlistsCategoryColor();
  // On the blue selection the name reads best in white in both themes.
  if (selected) return Qt::white;
  return theme.playlistsTextColor();
}

}  // namespace Tulk
