/*
 * Sorts a click by the time since the one before: with an interval of 0.4 s, 0.3 s ends a double
 * click, 5 s is a repeat and 10 s is new.
 */
#include "gui/desktop/tray_click_policy.h"

namespace Tulk {

TrayClick classifyTrayClick(std::optional<double> previousClick, double now,
                            double doubleClickSeconds) {
  if (!previousClick) return TrayClick::New;
  double const since = now - *previousClick;
  if (since < doubleClickSeconds) return TrayClick::EndOfDoubleClick;
  return since < kRepeatClickSeconds ? TrayClick::Repeat : TrayClick::New;
}

}  // namespace Tulk
