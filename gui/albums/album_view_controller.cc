/*
 * Links a playlist's groupings and its selected grouping to a grid of album cells. Two lists are
 * in play: the newest groupings, held here, and those the model was last given, which the grid's
 * row numbers refer to. runReload brings them together, at once for a new playlist and after a
 * shared delay for later values. Choices in the grid go to the playlist and then out as signals,
 * while the playlist's own selection is looked up in the model and shown in the view.
 */
#include "gui/albums/album_view_controller.h"

#include <cmath>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "core/base/executor.h"
#include "core/base/log_stream.h"
#include "core/contracts/i_app.h"
#include "core/contracts/settings_keys.h"
#include "core/model/i_playlist.h"
#include "gui/albums/album_browser_model.h"
#include "gui/albums/i_album_view.h"
#include "gui/albums/picture_maker.h"
#include "gui/common/gui_connection.h"
#include "gui/common/settings_observer.h"

namespace Tulk {

namespace {

int const kDefaultCellSize = 100;

}  // namespace

AlbumViewController::AlbumViewController(boost::shared_ptr<IApp> const& app,
                                         SettingsObserver* settings, QObject* parent)
    : QObject(parent),
      _app(app),
      _settings(settings),
      _visibleGroupings(std::make_shared<std::vector<SongGrouping> const>()) {
  _narrowAfterClick.setSingleShot(true);
  connect(&_narrowAfterClick, &QTimer::timeout, this,
          &AlbumViewController::adjustCollectionRequested);
  // Items are shared and could outlive the controller; the guarded pointer turns a late refresh
  // into nothing.
  QPointer<AlbumViewController> self(this);
  AlbumItem::Refresh const refresh = [self](AlbumItem& item) {
    if (self) self->refresh(item);
  };
  // One maker serves all items, so their pictures share its few threads and are handed over in
  // common batches.
  auto const maker = std::make_shared<PictureMaker>();
  _model = new AlbumBrowserModel(
      [this, refresh, maker](SongGrouping const& grouping) {
        return std::make_shared<AlbumItem>(grouping, this, refresh, maker);
      },
      this);
}

AlbumViewController::~AlbumViewController() = default;

void AlbumViewController::setView(IAlbumView* view) {
  _view = view;
  if (view) view->setController(this);
  setZoomValue();
}

void AlbumViewController::setBrowserPlaylist(boost::shared_ptr<IPlaylist> const& playlist) {
  if (playlist == _playlist) return;
  // Null is stored too: the cells stay up, but selectItemAtIndex ignores them until another
  // playlist is set.
  _playlist = playlist;
  if (!playlist) return;
  // The current value arrives at once, while connecting.
  auto first = std::make_shared<bool>(true);
  _groupingsConnection = connectOnGuiThread(
      playlist->groupings(), this, [this, first](std::vector<SongGrouping> groupings) {
        // The flag lies behind a shared pointer so that copies of the callback see the same one.
        // Each switch of playlist makes a new flag.
        bool const isFirst = *first;
        *first = false;
        groupingsArrived(std::move(groupings), isFirst);
      });
  // Connected after the groupings, because selectGrouping searches the model, which the first
  // groupings fill without delay.
  _selectedConnection = connectOnGuiThread(
      playlist->selectedGrouping(), this, [this](SongGrouping grouping) { selectGrouping(grouping); });
}

void AlbumViewController::groupingsArrived(std::vector<SongGrouping>&& groupings, bool first) {
  // A new list replaces the old one instead of changing it, so the model keeps its own until
  // runReload hands this one over.
  _visibleGroupings = std::make_shared<std::vector<SongGrouping> const>(std::move(groupings));
  // Another playlist's cells must not stay up for a second.
  if (first)
    runReload();
  else
    reload();
}

void AlbumViewController::reload() {
  // A running wait is not restarted, so a steady stream of values cannot put the reload off; it
  // shows the newest list when it fires.
  if (_reloadPending) return;
  _reloadPending = true;
  QTimer::singleShot(kReloadDelayMilliseconds, this, &AlbumViewController::runReload);
}

// The first equal entry's position, or -1 when there is none.
int AlbumViewController::indexOf(std::vector<SongGrouping> const& list,
                                 SongGrouping const& grouping) const {
  auto const found = std::find(list.begin(), list.end(), grouping);
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

void AlbumViewController::runReload() {
  _reloadPending = false;
  // The grouping now where the middle of the view was, when the view is
  // not at the first cell.
  SongGrouping anchor;
  std::vector<int> const visible = _view ? _view->visibleRows() : std::vector<int>();
  std::vector<SongGrouping> const& latest = *_visibleGroupings;
  if (!visible.empty() && visible.front() != 0 && !latest.empty()) {
    // The old middle row, limited to the new list: rows 40 to 59 give 49, but with only 30
    // groupings left the last one, 29, is taken.
    int const middle = std::min((visible.front() + visible.back()) / 2,
                                static_cast<int>(latest.size()) - 1);
    anchor = latest[static_cast<std::size_t>(middle)];
  }
  // The grouping of the selected cell as drawn.
  SongGrouping selected;
  std::vector<int> const selection = _view ? _view->selectedRows() : std::vector<int>();
  std::vector<SongGrouping> const& drawn = _model->groupings();
  if (!selection.empty() && static_cast<std::size_t>(selection.front()) < drawn.size())
    selected = drawn[static_cast<std::size_t>(selection.front())];

  // The selected grouping had to be copied before this call, since afterwards the same row may
  // hold another grouping.
  _model->setGroupings(_visibleGroupings);

  if (!_view) return;
  int const selectedIndex = selected.isValid() ? indexOf(*_visibleGroupings, selected) : -1;
  if (anchor.isValid()) {
    int const anchorIndex = indexOf(*_visibleGroupings, anchor);
    if (anchorIndex >= 0) _view->scrollToRow(anchorIndex);
  }
  if (selectedIndex >= 0) {
    // Selecting may call back into selectionChanged. Without the flag, restoring the selection
    // would count as a choice and set the playlist's grouping and ask for a search again.
    _selfInducedSelection = true;
    _view->selectRow(selectedIndex);
    _selfInducedSelection = false;
  }
}

void AlbumViewController::refresh(AlbumItem& item) { _model->itemChanged(item); }

void AlbumViewController::selectGrouping(SongGrouping const& grouping) {
  if (!grouping.isValid() || !_view) return;
  // Looked up in the model's list, since the view counts rows by it. A grouping that has arrived
  // but awaits the reload is not found and changes nothing.
  long const index = indexOf(_model->groupings(), grouping);
  if (index < 0) return;
  Base::LogStream() << "seleeee: " << index;
  _view->selectRow(static_cast<int>(index));
  _view->scrollToRow(static_cast<int>(index));
}

void AlbumViewController::selectionChanged() {
  if (_selfInducedSelection || !_view) return;
  std::vector<int> const rows = _view->selectedRows();
  if (!rows.empty()) selectItemAtIndex(rows.front());
}

void AlbumViewController::selectItemAtIndex(int index) {
  // The index is the grid's; the groupings may have changed since it was
  // drawn. A cell whose grouping has gone is ignored.
  std::vector<SongGrouping> const& shown = _model->groupings();
  // Row numbers come from the view, so they are checked against the model's list before use.
  if (index < 0 || static_cast<std::size_t>(index) >= shown.size() || !_playlist) return;
  SongGrouping const grouping = shown[static_cast<std::size_t>(index)];
  if (indexOf(*_visibleGroupings, grouping) < 0) return;
  // The playlist has the new grouping before the search is asked for, so that listeners filter by
  // it.
  _playlist->setSelectedGrouping(grouping);
  emit searchRequested();
  // Narrowed at once, the grid would leave the song list under the pointer
  // for the second click of a double click.
  if (_view && _view->isHandlingPress()) {
    // Starting again restarts a running wait, so several quick clicks lead to one arrangement,
    // after the last.
    _narrowAfterClick.start(QApplication::doubleClickInterval());
  } else {
    // Drops the wait of an earlier click, which would otherwise arrange the area a second time.
    _narrowAfterClick.stop();
    emit adjustCollectionRequested();
  }
}

void AlbumViewController::doubleClicked() {
  // With this as context, the call is dropped if the controller goes before the delay ends.
  QTimer::singleShot(kPlayDelayMilliseconds, this, [this] { emit playFirstRequested(); });
}

void AlbumViewController::scrolled() {
  if (!_view) return;
  std::vector<int> const rows = _view->visibleRows();
  // Nothing in view: every cell lets go.
  if (rows.empty())
    _model->releaseArtOutside(0, -1);
  else
    _model->releaseArtOutside(rows.front(), rows.back());
}

void AlbumViewController::setZoomValue() {
  // Missing settings and a stored size of 0 or less all end in the default.
  long size = _settings ? _settings->integerForKey(kAlbumCellSizeKey) : 0;
  if (size <= 0) size = kDefaultCellSize;
  // Pictures are made in device pixels; the model has the size before the
  // grid draws at it.
  double const ratio = _view ? _view->pixelRatio() : 1.0;
  // A size of 100 at a pixel ratio of 1.5 gives pictures of 150 pixels, while the view is still
  // told 100.
  _model->setPictureDimension(static_cast<int>(std::lround(static_cast<double>(size) * ratio)));
  if (_view) _view->setCellSize(static_cast<int>(size));
  emit adjustCollectionRequested();
}

}  // namespace Tulk
