// The sidebar pane of the main window: the playlists on top, and below them
// the playing song's album art as a square as wide as the pane, under a
// title strip. Device-independent pixels, y downwards.
//
// Thread safety: pure function.
#ifndef TULK_GUI_SIDEBAR_SIDEBAR_PANE_LAYOUT_H_
#define TULK_GUI_SIDEBAR_SIDEBAR_PANE_LAYOUT_H_

#include <QRectF>
#include <QSizeF>

namespace Tulk {

struct SidebarPaneLayout {
  QRectF sidebar;     // the playlists
  QRectF artHolder;   // title strip and album art, at the bottom
  QRectF titleStrip;  // inside artHolder
  QRectF artImage;    // inside artHolder: the square below the strip
};

// The widest the sidebar pane may be made.
constexpr double kSidebarMaximumWidth = 200;

SidebarPaneLayout layoutSidebarPane(QSizeF const& pane, double titleStripHeight);

}  // namespace Tulk

#endif  // TULK_GUI_SIDEBAR_SIDEBAR_PANE_LAYOUT_H_
