// The playlists sidebar's rows in the visual theme. A playlist row fills
// with the theme's row colour between a lighter top line and a darker
// bottom line; a category header row has the category gradient instead of
// the fill; a theme without row colours leaves the sidebar's background.
// The selected row shows the selection gradient, edged on the left, right
// and bottom by the selection border colour. Gradients run from their first
// stop at the bottom to the last at the top.
//
// Thread safety: GUI thread only (painting).
#ifndef TULK_GUI_LOOK_SIDEBAR_ROW_PAINTER_H_
#define TULK_GUI_LOOK_SIDEBAR_ROW_PAINTER_H_

#include <QColor>
#include <QRect>

class QPainter;

namespace Tulk {

class ThemeManager;

enum class SidebarRowKind { Header, Spacer, Playlist };

// row: the row's rectangle; dirty: the part being painted (the edge lines
// are drawn only where it meets them, over its width).
void paintSidebarRow(QPainter& painter, ThemeManager const& theme, QRect const& row,
                     QRect const& dirty, SidebarRowKind kind, bool selected);
// The text colour of a row's name.
QColor sidebarTextColor(ThemeManager const& theme, SidebarRowKind kind, bool selected);

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_SIDEBAR_ROW_PAINTER_H_
