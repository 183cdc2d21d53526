// Puts a top-level window where placedInside says: its frame (title bar
// and borders included, as far as the window system has told them) inside
// the available area of the screen it is on, or of the primary screen.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_COMMON_WINDOW_ON_SCREEN_H_
#define TULK_GUI_COMMON_WINDOW_ON_SCREEN_H_

#include <QRect>

class QWidget;

namespace Tulk {

// The available area of the window's screen; empty without a screen.
QRect availableScreenArea(QWidget const* window);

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
