// The desktop's launch feedback (the freedesktop start-up notification
// protocol over X11) for a window that a later launch asked this process to
// show: the window carries the launch's id in _NET_STARTUP_ID when it is
// mapped, so the window manager treats it as that launch's window (it gets
// the focus the user asked for), and the launch is then declared over
// ("remove"), which ends its busy cursor or spinner. Without X11 (another
// platform, no display) both do nothing.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_DESKTOP_STARTUP_NOTIFICATION_H_
#define TULK_GUI_DESKTOP_STARTUP_NOTIFICATION_H_

#include <string>
#include <vector>

class QWidget;

namespace Tulk {

// The message that ends the launch startupId, in the 20-byte pieces the
// protocol's client messages carry (the first of type
// _NET_STARTUP_INFO_BEGIN, the others _NET_STARTUP_INFO): "remove: ID=" and
// the id with spaces, quotes and backslashes escaped, ended by a NUL byte
// and padded with NULs.
std::vector<std::string> startupRemovePieces(std::string const& startupId);

// Before window (top-level) is shown: its _NET_STARTUP_ID becomes startupId.
void markWindowForStartup(QWidget* window, std::string const& startupId);

// Once the window is shown: the launch is over.
void completeStartup(QWidget* window, std::string const& startupId);

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_STARTUP_NOTIFICATION_H_
