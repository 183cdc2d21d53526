// The song table as the playback controller sees it, over any QTableView
// whose rows are the entries of one song list: the selection, the vertical
// scroll position in pixels (an animated scroll counts as being at its end
// already), the rows' geometry, a repaint that marks the playing row, and
// the user's scroll-wheel use, which it reports to the controller.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_CONTROLS_TABLE_VIEW_PLAYING_TABLE_H_
#define TULK_GUI_CONTROLS_TABLE_VIEW_PLAYING_TABLE_H_

#include <functional>

#include <QObject>
#include <QPointer>

#include "gui/controls/playing_table.h"

class QPropertyAnimation;
class QTableView;

namespace Tulk {

class PlaybackControlsController;

class TableViewPlayingTable : public QObject, public IPlayingTable {
  Q_OBJECT

 public:
  typedef std::function<boost::shared_ptr<ISongArray>()> ShownListSource;

  // Registers itself as the controller's table; the view must keep its
  // vertical scrolling per pixel. shownList gives the list the rows show;
  // without it the rows are taken to be the current playlist's.
  TableViewPlayingTable(QTableView* view, PlaybackControlsController* controller,
                        ShownListSource const& shownList = ShownListSource());
  ~TableViewPlayingTable() override;

  std::int64_t firstSelectedRow() const override;
  double scrollOrigin() const override;
  void scrollTo(double y, bool animate) override;
  double rowTop(std::int64_t row) const override;
  double rowHeight(std::int64_t row) const override;
  double viewportHeight() const override;
  void repaintRows() override;
  std::optional<boost::shared_ptr<ISongArray>> shownList() const override;

  // Milliseconds of an animated scroll.
  static constexpr int kScrollAnimationMs = 250;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QTableView> _view;
  PlaybackControlsController* const _controller;
  ShownListSource const _shownList;
  QPointer<QPropertyAnimation> _animation;
};

}  // namespace Tulk

#endif  // TULK_GUI_CONTROLS_TABLE_VIEW_PLAYING_TABLE_H_
