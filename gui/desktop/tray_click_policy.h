// What a click on the tray icon does, from the time of the click before
// it: the main window always comes forward; a click less than
// kRepeatClickSeconds after the previous one also offers the quit menu.
#ifndef TULK_GUI_DESKTOP_TRAY_CLICK_POLICY_H_
#define TULK_GUI_DESKTOP_TRAY_CLICK_POLICY_H_

#include <optional>

namespace Tulk {

constexpr double kRepeatClickSeconds = 10.0;

struct TrayClickOutcome {
  bool bringWindowForward = true;
  bool offerQuitMenu = false;
};

// previousClick: the time of the previous click in seconds on a steady
// clock, none for the first click; now: this click's time on that clock.
TrayClickOutcome trayIconClicked(std::optional<double> previousClick, double now);

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_TRAY_CLICK_POLICY_H_
