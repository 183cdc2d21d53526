// The song table as the playback controller sees it, over any QTableView
// whose rows are the current playlist's entries: the selection, the
// vertical scroll position in pixels, the rows' geometry, a repaint that
// marks the playing row, and the user's scroll-wheel use, which it reports
// to the controller.
//
// Thread safety: GUI thread only.
#ifndef TULK_APP_CONTROLS_TABLE_VIEW_PLAYING_TABLE_H_
#define TULK_APP_CONTROLS_TABLE_VIEW_PLAYING_TABLE_H_

#include <QObject>
#include <QPointer>

#include "app/controls/playing_table.h"

class QTableView;

namespace Tulk {

class PlaybackControlsController;

class TableViewPlayingTable : public QObject, public IPlayingTable {
  Q_OBJECT

 public:
  // Registers itself as the controller's table; the view must keep its
  // vertical scrolling per pixel.
  TableViewPlayingTable(QTableView* view, PlaybackControlsController* controller);
  ~TableViewPlayingTable() override;

  std::int64_t selectedRow() const override;
  double scrollOrigin() const override;
  void scrollTo(double y, bool animate) override;
  double rowTop(std::int64_t row) const override;
  double rowHeight(std::int64_t row) const override;
  double viewportHeight() const override;
  void reload() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QTableView> _view;
  PlaybackControlsController* const _controller;
};

}  // namespace Tulk

#endif  // TULK_APP_CONTROLS_TABLE_VIEW_PLAYING_TABLE_H_
