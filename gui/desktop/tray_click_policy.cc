#include "gui/desktop/tray_click_policy.h"

namespace Tulk {

TrayClickOutcome trayIconClicked(std::optional<double> previousClick, double now) {
  TrayClickOutcome outcome;
  outcome.offerQuitMenu = previousClick && now - *previousClick < kRepeatClickSeconds;
  return outcome;
}

}  // namespace Tulk
