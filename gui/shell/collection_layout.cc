/*
 * Turns the current playlist, the album cell size and the area's width into one arrangement,
 * remembering between calls only which playlist came last.
 */
#include "gui/shell/collection_layout.h"

#include "core/model/i_playlist.h"

namespace Tulk {

namespace {

// The strip beside a chosen grouping's songs is one album cell plus its
// margins wide.
constexpr double kStripMargin = 30;

}  // namespace

CollectionArrangement CollectionLayout::arrange(boost::shared_ptr<IPlaylist> const& current,
                                                long albumCellSize, double areaWidth) {
  boost::shared_ptr<IPlaylist> const previous = _lastArranged.lock();
  _lastArranged = current;
  // On a first call without a playlist both sides are null, so the focus stays where it is.
  bool const changed = previous != current;
  CollectionArrangement arrangement;
  if (current && current->hasGroupings()) {
    arrangement.albumViewVisible = true;
    if (changed) arrangement.focus = CollectionArrangement::FocusAlbumBrowser;
    // With a cell size of 100, a chosen grouping puts the divider at 130; with none chosen, an 800
    // wide area gives 800.
    arrangement.divider = current->selectedGrouping().lastValue().isValid()
                              ? double(albumCellSize) + kStripMargin
                              : areaWidth;
    arrangement.browserPlaylist = current;
    return arrangement;
  }
  if (changed) arrangement.focus = CollectionArrangement::FocusSongTable;
  return arrangement;
}

}  // namespace Tulk
