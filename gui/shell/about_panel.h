// The "About Tulk" panel: the program's icon, name and version, shown over
// the window that asked for it. It closes itself and is deleted when the
// user dismisses it.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_SHELL_ABOUT_PANEL_H_
#define TULK_GUI_SHELL_ABOUT_PANEL_H_

#include <QString>

class QMessageBox;
class QWidget;

namespace Tulk {

// The version this build of the program carries.
QString programVersion();

// Shows the panel without waiting for it (the event loop keeps running).
QMessageBox* showAboutPanel(QWidget* parent);

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_ABOUT_PANEL_H_
