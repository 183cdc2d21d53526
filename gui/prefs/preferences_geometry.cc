/*
 * Measures a pane's visible widgets and sizes the window around them.
 */
#include "gui/prefs/preferences_geometry.h"

#include <algorithm>

namespace Tulk {

int neededPaneHeight(std::vector<PaneChild> const& children) {
  int lowest = 0;
  for (PaneChild const& child : children) {
    if (!child.hidden) lowest = std::max(lowest, child.y + child.height);
  }
  return lowest + 20;
}

QRect resizedPreferencesFrame(QRect const& window, int paneAreaHeight, int neededHeight) {
  // A window 400 high with a pane area of 340 has 60 of chrome, so a needed 200 gives 260.
  int const chrome = window.height() - paneAreaHeight;
  return QRect(window.x(), window.y(), window.width(), neededHeight + chrome);
}

}  // namespace Tulk
