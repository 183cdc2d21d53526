// What the sidebar's controller (PlaylistManager) shows and reads: the
// list's selected row, a row selected and scrolled into view, a row's name
// opened for editing. The list implements it and only paints and forwards
// what the user does (a press on a row, a click, a double click, a
// context-menu request) to the controller; every decision is the
// controller's, so tests reach it with a fake view. Songs dropped on a row
// go to the model, which the list shows.
//
// GUI thread only.
#ifndef TULK_GUI_SIDEBAR_I_SIDEBAR_VIEW_H_
#define TULK_GUI_SIDEBAR_I_SIDEBAR_VIEW_H_

class QWidget;

namespace Tulk {

class PlaylistManager;

class ISidebarView {
 public:
  virtual ~ISidebarView() {}

  // Shows the controller's model and forwards the user's actions to the
  // controller from now on (called by the controller's setView).
  virtual void setController(PlaylistManager* controller) = 0;

  // The selected row, -1 when none.
  virtual int selectedRow() const = 0;
  // Selects the row alone, without scrolling (nothing for a row outside
  // the list).
  virtual void selectRow(int row) = 0;
  virtual void scrollToRow(int row) = 0;
  // Opens the row's name for editing, its text selected.
  virtual void editRow(int row) = 0;
  // The widget a confirmation opens over; null for none.
  virtual QWidget* dialogParent() = 0;
};

}  // namespace Tulk

#endif  // TULK_GUI_SIDEBAR_I_SIDEBAR_VIEW_H_
