// Where a window goes on the screen: inside the screen's available area
// (the screen less its panels and docks), so that no edge, title bar or
// button row is out of reach. Device-independent pixels, y downwards.
//
// Thread safety: pure functions.
#ifndef TULK_GUI_COMMON_WINDOW_PLACEMENT_H_
#define TULK_GUI_COMMON_WINDOW_PLACEMENT_H_

#include <vector>

#include <QMargins>
#include <QRect>
#include <QSize>

namespace Tulk {

// The frame moved by as little as it takes to lie inside area; a frame
// larger than area is made as small as area allows, but never smaller than
// minimum, and then keeps area's top left corner.
QRect placedInside(QRect const& frame, QRect const& area, QSize const& minimum = QSize());

// A frame of that size over area: centred horizontally, with a third of the
// spare height above it and two thirds below (as a dialog sits over its
// window). Not clamped: area may be another window's frame.
QRect centredOver(QSize const& frame, QRect const& area);

// A window shown for the first time: centred over the available area and
// placed inside it.
QRect firstRunFrame(QSize const& frame, QRect const& area, QSize const& minimum = QSize());

// A popup's frame beside its anchor (the anchor's rectangle on the
// screen): centred on the anchor, above its upper edge, or below its lower
// edge when only there it fits in area's height; then placed inside area
// as placedInside places it (a popup larger than area is made smaller).
QRect popupFrame(QSize const& popup, QRect const& anchor, QRect const& area);

// Of the screens' available areas, the one that holds the largest part of
// frame; the first when none holds any part (the frame's screen is gone).
// Empty without areas.
QRect areaHolding(QRect const& frame, std::vector<QRect> const& areas);

// A window's saved frame at a new start, on the screens there are now
// (their available areas, the primary screen's first). saved is the
// frame's top left corner with the window's own size (without the
// decorations); decorations is what the window system puts around that
// area (title bar and borders; none where not yet known). The whole frame
// goes on the screen that holds the largest part of it, placed inside that
// screen's area as placedInside places it (a screen that became smaller
// shrinks it, the title bar included), never below minimum (the window's
// own minimum size). The result is again corner and own size. No screens:
// as saved.
QRect restoredFrame(QRect const& saved, std::vector<QRect> const& screenAreas,
                    QSize const& minimum = QSize(), QMargins const& decorations = QMargins());

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_WINDOW_PLACEMENT_H_
