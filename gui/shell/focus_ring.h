// The keyboard's round through the main window's areas. Tab goes to the
// next area in a fixed order (the sidebar, the album browser while it
// shows, the song table, the search field), Shift+Tab to the one before,
// from the last round to the first; an area that cannot take the focus now
// (hidden, disabled, gone) is passed over. The parts of an area (the
// table's cells, the search field's buttons) are no stops: within an area
// the arrows move. From a widget outside every area (a button clicked)
// Tab goes to the first area and Shift+Tab to the last.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_SHELL_FOCUS_RING_H_
#define TULK_GUI_SHELL_FOCUS_RING_H_

#include <vector>

#include <QPointer>
#include <QWidget>

namespace Tulk {

// The area the focus goes to from current (the area holding it, -1 for
// none) among areas in Tab order of which available says which can take
// it; -1 when none can.
int nextFocusArea(std::vector<bool> const& available, int current, bool forward);

class FocusRing {
 public:
  // The areas in Tab order; null entries are skipped.
  void setAreas(std::vector<QWidget*> const& areas);
  // The area that is focused or holds focused (-1 for none).
  int areaOf(QWidget const* focused) const;
  bool holds(QWidget const* focused) const { return areaOf(focused) >= 0; }
  // Moves the focus on from focused; true when an area took it.
  bool move(QWidget const* focused, bool forward) const;

 private:
  std::vector<QPointer<QWidget>> _areas;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_FOCUS_RING_H_
