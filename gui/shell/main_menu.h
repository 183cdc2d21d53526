// The menu bar's items, made once and handed out as typed pointers: whoever
// wires an item gets it from here, never by looking for a name.
//
// build() only makes the menus, titles and shortcuts (every shortcut works
// application-wide except Copy, Find and Play, which belong to the main
// window); the program's wiring connects the items.
//
// Thread safety: GUI thread only. The items belong to the menu bar.
#ifndef TULK_GUI_SHELL_MAIN_MENU_H_
#define TULK_GUI_SHELL_MAIN_MENU_H_

class QAction;
class QMenuBar;

namespace Tulk {

struct MainMenu {
  // Tulk
  QAction* about = nullptr;
  QAction* preferences = nullptr;
  QAction* hide = nullptr;
  QAction* quit = nullptr;
  // Edit
  QAction* copy = nullptr;
  QAction* find = nullptr;  // the desktop's Find key: the search field
  // Controls
  QAction* play = nullptr;
  QAction* next = nullptr;
  QAction* previous = nullptr;
  QAction* refresh = nullptr;
  // View
  QAction* fullScreen = nullptr;
  // Window
  QAction* minimize = nullptr;
  QAction* mainWindow = nullptr;
  QAction* equaliser = nullptr;  // checkable: on while the equaliser shows
  // Help
  QAction* whatsNew = nullptr;
  QAction* feedback = nullptr;

  // Adds the six menus to bar.
  static MainMenu build(QMenuBar* bar);
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_MAIN_MENU_H_
