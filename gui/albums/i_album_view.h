// What the album browser's controller (AlbumViewController) shows and
// reads: which cells are in view and selected, a cell selected or scrolled
// into view, the cells' size. The grid implements it and only paints and
// forwards what the user does (a change of the selection, a double click,
// a scroll) to the controller; every decision is the controller's, so tests reach it
// with a fake view.
//
// GUI thread only.
#ifndef TULK_GUI_ALBUMS_I_ALBUM_VIEW_H_
#define TULK_GUI_ALBUMS_I_ALBUM_VIEW_H_

#include <vector>

namespace Tulk {

class AlbumViewController;

class IAlbumView {
 public:
  virtual ~IAlbumView() {}

  // Shows the controller's model and forwards the user's actions to the
  // controller from now on (called by the controller's setView).
  virtual void setController(AlbumViewController* controller) = 0;

  // The rows of the cells in view, in order.
  virtual std::vector<int> visibleRows() const = 0;
  // The selected rows, in order.
  virtual std::vector<int> selectedRows() const = 0;
  // Selects the row alone (nothing for a row outside the grid), without
  // scrolling.
  virtual void selectRow(int row) = 0;
  virtual void scrollToRow(int row) = 0;
  // True while the grid handles a mouse press: a selection made now is the
  // user's click (the first of a double click, perhaps).
  virtual bool isHandlingPress() const = 0;

  // The cells' edge, in points.
  virtual void setCellSize(int points) = 0;
  // Device pixels per point of the screen the grid is on.
  virtual double pixelRatio() const = 0;
};

}  // namespace Tulk

#endif  // TULK_GUI_ALBUMS_I_ALBUM_VIEW_H_
