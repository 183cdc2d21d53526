/*
 * Carries the keyboard focus around a fixed list of widgets. A move asks which entries can take
 * the focus now, finds the one that holds it, and lets the index arithmetic of nextFocusArea pick
 * the target. The list is held in guarded pointers, so a widget destroyed since setAreas reads as
 * null and is passed over while the other indexes stay put.
 */
#include "gui/shell/focus_ring.h"

namespace Tulk {

int nextFocusArea(std::vector<bool> const& available, int current, bool forward) {
  int const count = static_cast<int>(available.size());
  if (count == 0) return -1;
  // A step back is count - 1 forward, so the remainder never goes negative: with 4 areas, from 0,
  // (0 + 3) % 4 = 3.
  int const step = forward ? 1 : count - 1;
  // From outside every area as from the last (Tab) or the first
  // (Shift+Tab): the round then starts at the other end.
  int area = current >= 0 && current < count ? current : (forward ? count - 1 : 0);
  // The current area is tried last, so it is returned when no other can take the focus.
  for (int tried = 0; tried < count; ++tried) {
    area = (area + step) % count;
    if (available[area]) return area;
  }
  return -1;
}

namespace {

bool canTakeFocus(QWidget const* area) {
  if (!area || !area->isVisible() || !area->isEnabled()) return false;
  // setFocus on a widget with a proxy goes to the proxy, so the proxy's policy decides.
  QWidget const* target = area->focusProxy() ? area->focusProxy() : area;
  return (target->focusPolicy() & Qt::TabFocus) != 0 && target->isEnabled();
}

}  // namespace

void FocusRing::setAreas(std::vector<QWidget*> const& areas) {
  _areas.clear();
  for (QWidget* area : areas) {
    if (area) _areas.emplace_back(area);
  }
}

int FocusRing::areaOf(QWidget const* focused) const {
  if (!focused) return -1;
  for (std::size_t i = 0; i < _areas.size(); ++i) {
    QWidget const* area = _areas[i];
    if (area && (area == focused || area->isAncestorOf(focused))) return static_cast<int>(i);
  }
  return -1;
}

bool FocusRing::move(QWidget const* focused, bool forward) const {
  std::vector<bool> available;
  for (QPointer<QWidget> const& area : _areas) available.push_back(canTakeFocus(area));
  int const next = nextFocusArea(available, areaOf(focused), forward);
  if (next < 0) return false;
  _areas[static_cast<std::size_t>(next)]->setFocus(forward ? Qt::TabFocusReason
                                                           : Qt::BacktabFocusReason);
  return true;
}

}  // namespace Tulk
