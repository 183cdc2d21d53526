// The "About Tulk" panel: the program's icon, name and version, shown over
// the window that asked for it. It has a size of its own that shows its
// whole title in the title bar, cannot be resized or maximised, and is
// deleted when the user dismisses it.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_SHELL_ABOUT_PANEL_H_
#define TULK_GUI_SHELL_ABOUT_PANEL_H_

#include <QString>

class QDialog;
class QWidget;

namespace Tulk {

// The version this build of the program carries.
QString programVersion();

// The panel's width for a title of that width in the title bar's font:
// room for a centred title between the window buttons on either side.
int aboutPanelWidth(int titleTextWidth);

// Shows the panel without waiting for it (the event loop keeps running).
QDialog* showAboutPanel(QWidget* parent);

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_ABOUT_PANEL_H_
