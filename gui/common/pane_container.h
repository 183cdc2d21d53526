// The named containers of the windows: an empty widget whose one child
// fills it, so that each area of the program puts its own widget in.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_COMMON_PANE_CONTAINER_H_
#define TULK_GUI_COMMON_PANE_CONTAINER_H_

class QWidget;

namespace Tulk {

// A plain container with that object name, empty.
QWidget* makeContainer(QWidget* parent, char const* objectName);
// Puts widget alone into container, hiding (not deleting) what was there;
// a null widget empties it.
void fillContainer(QWidget* container, QWidget* widget);

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_PANE_CONTAINER_H_
