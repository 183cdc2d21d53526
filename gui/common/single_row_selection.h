// Selecting in the item views whose selection their controller sets (the
// sidebar's list, the album grid): one row alone, made current, without
// scrolling.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_COMMON_SINGLE_ROW_SELECTION_H_
#define TULK_GUI_COMMON_SINGLE_ROW_SELECTION_H_

class QAbstractItemView;

namespace Tulk {

// Selects row of column 0 alone and makes it the current index without
// moving the view; nothing for a view without a model or a row outside it.
void selectSingleRow(QAbstractItemView& view, int row);

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_SINGLE_ROW_SELECTION_H_
