// What a click on a tray picture is, from the time of the click before it:
// - a new click: the first one, or one at least kRepeatClickSeconds after
//   the one before;
// - the end of a double click: within the desktop's double-click interval
//   of the click before (the desktop reports the two clicks of a double
//   click as two activations, or as a click and a double click). A double
//   click is one gesture and acts once;
// - a repeat: after the double-click interval but less than
//   kRepeatClickSeconds after the click before. On the program's icon a
//   repeat also offers the quit menu.
#ifndef TULK_GUI_DESKTOP_TRAY_CLICK_POLICY_H_
#define TULK_GUI_DESKTOP_TRAY_CLICK_POLICY_H_

#include <optional>

namespace Tulk {

constexpr double kRepeatClickSeconds = 10.0;

enum class TrayClick { New, EndOfDoubleClick, Repeat };

// previousClick: the time of the previous click in seconds on a steady
// clock, none for the first click; now: this click's time on that clock;
// doubleClickSeconds: the desktop's double-click interval.
TrayClick classifyTrayClick(std::optional<double> previousClick, double now,
                            double doubleClickSeconds);

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_TRAY_CLICK_POLICY_H_
