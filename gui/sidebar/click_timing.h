// What a single click on a sidebar row does, from the time since the table
// last asked to select a row (a press on a row that was not selected):
//  - 0.1 s or less: nothing (the click that just asked);
//  - a renamable playlist after more than 0.55 s: rename it when it is the
//    selected row, else nothing;
//  - anything else (header, spacer, below the rows, a quick second click):
//    the current row was clicked (back from a grouping to the whole list).
#ifndef TULK_GUI_SIDEBAR_CLICK_TIMING_H_
#define TULK_GUI_SIDEBAR_CLICK_TIMING_H_

namespace Tulk {

enum class SingleClickAction { Nothing, StartEditing, CurrentRowClicked };

SingleClickAction singleClickAction(double secondsSinceSelectRequest, bool renamablePlaylist,
                                    bool clickedRowIsSelected);

}  // namespace Tulk

#endif  // TULK_GUI_SIDEBAR_CLICK_TIMING_H_
