// How tall the preferences window is made for a pane: the pane's visible
// widgets reach down to their lowest bottom edge, 20 pixels are added below,
// and the window's chrome around the panes (toolbar, margins, title) stays.
// The window keeps its top edge, x and width. Device-independent pixels, y
// downwards.
//
// Thread safety: pure functions.
#ifndef TULK_GUI_PREFS_PREFERENCES_GEOMETRY_H_
#define TULK_GUI_PREFS_PREFERENCES_GEOMETRY_H_

#include <vector>

#include <QRect>

namespace Tulk {

struct PaneChild {
  int y = 0;
  int height = 0;
  bool hidden = false;
};

// The lowest bottom edge of the visible children (0 when none), plus 20.
int neededPaneHeight(std::vector<PaneChild> const& children);

// The window's new frame: the needed height plus the chrome, which is the
// window's height less the pane area's.
QRect resizedPreferencesFrame(QRect const& window, int paneAreaHeight, int neededHeight);

}  // namespace Tulk

#endif  // TULK_GUI_PREFS_PREFERENCES_GEOMETRY_H_
