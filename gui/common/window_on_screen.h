// The screens as windows are placed on them, and the placing itself: a
// top-level window's frame (title bar and borders included, as far as the
// window system has told them) inside the available area of the screen it
// is on, or of the primary screen, as placedInside places it. The one
// place that reads the screens' areas.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_COMMON_WINDOW_ON_SCREEN_H_
#define TULK_GUI_COMMON_WINDOW_ON_SCREEN_H_

#include <vector>

#include <QMargins>
#include <QRect>

class QWidget;

namespace Tulk {

// The available areas of the screens there are, the primary screen's first.
std::vector<QRect> screenAreas();

// The available area of the window's screen; empty without a screen.
QRect availableScreenArea(QWidget const* window);

// What the window system puts around the window's own area (title bar and
// borders); none until it has told them.
QMargins windowDecorations(QWidget const* window);

// The window's own area (without the frame) for a wanted own area, moved
// and if need be shrunk so that its frame lies in the available area (never
// below the window's minimum size).
QRect geometryOnScreen(QWidget const* window, QRect const& geometry);

// Gives the window that frame, placed as geometryOnScreen places it.
void setFrameOnScreen(QWidget* window, QRect const& frame);

// The window's present frame, kept inside the available area.
void keepOnScreen(QWidget* window);

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_WINDOW_ON_SCREEN_H_
