// The album browser's controller: shows the groupings of the browsed
// playlist as a grid of album cells and keeps the grid's selection and the
// playlist's selected grouping together.
//
// - The groupings of a newly browsed playlist are shown at once. Later
//   values are kept at once too, but the grid reloads at most once a second
//   (the first value starts the wait), without moving what was in view: the
//   grouping now at the middle of the view is brought back into view, and
//   the selected cell's grouping is found again and stays selected.
// - Choosing a cell selects its grouping on the playlist and asks for the
//   song list to be filtered anew, then for the area to be arranged again
//   (the grid narrows to a strip beside the grouping's songs). Chosen with
//   a click, the grid narrows only once the double-click time has passed:
//   the second click of a double click must still find the cell under the
//   pointer. A cell whose grouping has left the list since the grid was
//   drawn is ignored.
// - The playlist's selected grouping selects its cell (and writes
//   "seleeee: <index>" to the debug log); the empty grouping changes
//   nothing.
// - A double click asks, half a second later, to play the song list from
//   its first song: the first click has chosen the grouping, so its songs
//   play, whichever cell the second click hit.
// - "AlbumCellSize" is the cells' edge in points; the pictures are made at
//   that edge in the grid's device pixels.
// - Cells ask for their art when drawn and let go of it once scrolled out
//   of view: after a scroll over many screens the covers in view are
//   fetched first, not behind those of every cell scrolled past.
//
// Main thread only; the playlist's values arrive through the default
// executor.
#ifndef TULK_GUI_ALBUMS_ALBUM_VIEW_CONTROLLER_H_
#define TULK_GUI_ALBUMS_ALBUM_VIEW_CONTROLLER_H_

#include <memory>
#include <vector>

#include <QObject>
#include <QTimer>

#include <boost/shared_ptr.hpp>

#include "gui/albums/album_item.h"
#include "core/model/song_grouping.h"

namespace Base {
class SignalConnectionTokenBase;
}

namespace Tulk {

class AlbumBrowserModel;
class IAlbumView;
class IApp;
class IPlaylist;
class SettingsObserver;

class AlbumViewController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kReloadDelayMilliseconds = 1000;
  static constexpr int kPlayDelayMilliseconds = 500;

  // settings may be null: cells of 100 then. It outlives the controller.
  AlbumViewController(boost::shared_ptr<IApp> const& app, SettingsObserver* settings,
                      QObject* parent = nullptr);
  ~AlbumViewController() override;

  // The view the controller shows its cells in and hears the user from
  // (null: none); sets the cell size from "AlbumCellSize".
  void setView(IAlbumView* view);
  IAlbumView* view() const { return _view; }
  AlbumBrowserModel* model() const { return _model; }

  // Switches to the playlist's groupings. The same playlist again does
  // nothing; an empty one keeps what is shown.
  void setBrowserPlaylist(boost::shared_ptr<IPlaylist> const& playlist);
  boost::shared_ptr<IPlaylist> browserPlaylist() const { return _playlist; }

  // Reads "AlbumCellSize" again (after the preference changed).
  void setZoomValue();

  std::vector<SongGrouping> const& visibleGroupings() const { return *_visibleGroupings; }

  // What the view forwards: its selection changed (the user's doing, or
  // the controller's own while it restores a selection), a cell was
  // double-clicked, other cells came into view.
  void selectionChanged();
  void doubleClicked();
  void scrolled();

 signals:
  void adjustCollectionRequested();
  void searchRequested();
  void playFirstRequested();

 private:
  void groupingsArrived(std::vector<SongGrouping>&& groupings, bool first);
  void reload();
  void runReload();
  void refresh(AlbumItem& item);
  void selectGrouping(SongGrouping const& grouping);
  void selectItemAtIndex(int index);
  int indexOf(std::vector<SongGrouping> const& list, SongGrouping const& grouping) const;

  boost::shared_ptr<IApp> _app;
  SettingsObserver* const _settings;
  AlbumBrowserModel* _model;
  IAlbumView* _view = nullptr;
  boost::shared_ptr<IPlaylist> _playlist;
  std::shared_ptr<std::vector<SongGrouping> const> _visibleGroupings;
  bool _selfInducedSelection = false;
  bool _reloadPending = false;
  // Arranges the area once a click's double-click time has passed.
  QTimer _narrowAfterClick;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _groupingsConnection;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _selectedConnection;
};

}  // namespace Tulk

#endif  // TULK_GUI_ALBUMS_ALBUM_VIEW_CONTROLLER_H_
