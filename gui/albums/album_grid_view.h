// The album grid, the view of IAlbumView: a list in icon mode with fixed,
// uniform cells 40 points apart. When it is resized (down to one column beside the song list, for
// instance) it keeps the selected cell, or else the first visible one when
// that is not the first cell, in view without animation. A view narrower
// than a cell with its spacing narrows the spacing, so that the one column
// beside the song list shows whole cells.
#ifndef TULK_GUI_ALBUMS_ALBUM_GRID_VIEW_H_
#define TULK_GUI_ALBUMS_ALBUM_GRID_VIEW_H_

#include <vector>

#include <QListView>

#include "gui/albums/i_album_view.h"

namespace Tulk {

// The distance between two cells, which the grid also keeps from its
// edges: 40 points, less when the view is too narrow for that on both sides
// of one cell (never below 0).
int albumGridSpacing(int viewportWidth, int cellWidth);

class AlbumGridView : public QListView, public IAlbumView {
  Q_OBJECT

 public:
  static constexpr int kCellSpacing = 40;

  explicit AlbumGridView(QWidget* parent = nullptr);

  void setController(AlbumViewController* controller) override;
  std::vector<int> visibleRows() const override;
  std::vector<int> selectedRows() const override;
  void selectRow(int row) override;
  void scrollToRow(int row) override;
  bool isHandlingPress() const override { return _handlingPress; }
  void setCellSize(int points) override;
  double pixelRatio() const override { return devicePixelRatioF(); }
  // Fits the spacing to the view's width and the cells' (after either
  // changes).
  void fitSpacing();

 signals:
  void cellDoubleClicked(int row);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool _handlingPress = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_ALBUMS_ALBUM_GRID_VIEW_H_
