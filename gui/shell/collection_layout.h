// What the area beside the sidebar shows for the current playlist: the
// album browser (filling the area, or as a strip beside the songs of a
// chosen grouping) or only the song list, and where the keyboard goes.
//
// A playlist with groupings shows the album browser: across the whole area
// while no grouping is chosen, as a strip "AlbumCellSize" + 30 wide beside
// the grouping's songs once one is. Any other playlist (or none) shows the
// song list alone. The keyboard moves to the list shown only when the
// playlist differs from the one arranged for last time, which is held
// weakly: a playlist that has gone counts as a change.
//
// Thread safety: one thread (the GUI thread in the program).
#ifndef TULK_GUI_SHELL_COLLECTION_LAYOUT_H_
#define TULK_GUI_SHELL_COLLECTION_LAYOUT_H_

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace Tulk {

class IPlaylist;

struct CollectionArrangement {
  enum Focus { KeepFocus, FocusAlbumBrowser, FocusSongTable };

  bool albumViewVisible = false;
  // The album split view's divider, animated there: 0 is the song list
  // alone, the area's width the album browser alone.
  double divider = 0;
  Focus focus = KeepFocus;
  // The playlist the album browser is to show; null when it is not shown.
  boost::shared_ptr<IPlaylist> browserPlaylist;
};

class CollectionLayout {
 public:
  // current: the current playlist, may be null. albumCellSize: the setting
  // "AlbumCellSize". areaWidth: the album split view's width now.
  CollectionArrangement arrange(boost::shared_ptr<IPlaylist> const& current, long albumCellSize,
                                double areaWidth);

 private:
  boost::weak_ptr<IPlaylist> _lastArranged;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_COLLECTION_LAYOUT_H_
