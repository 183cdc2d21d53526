// The sidebar's rows as shown: top-level nodes for category headers and
// spacers, each header followed by its playlists. The tree is brought in
// line with the wanted categories by update(), which applies only the
// differences, one row change at a time, telling a listener before and
// after each so that a view can animate them and keep what it holds for the
// rows that stay.
//
// What update() does, in order, for each wanted category C:
//  - a C not shown yet goes, with a spacer between it and its neighbour,
//    before the first shown header that the wanted list puts after it, or
//    else at the end (headers already shown never move); so a category
//    that comes back under another name (a sign-in renames one) keeps its
//    place among the others;
//  - C's rows whose playlist is no longer wanted are removed;
//  - a shown playlist whose name is no longer the one its row was made
//    with (it was renamed) has its row take the new wrapper;
//  - the rows are put in the wanted order by row moves, never by removing
//    and inserting, so that the view keeps its selection on them: the
//    longest run of rows already in that order stays put and each other
//    row moves once. The order can be off for other reasons than a rename
//    seen now (a row made after a rename the core had not sorted by yet,
//    the core reordering), so every row counts, not only renamed ones; a
//    renamed row always moves rather than the rows it passes;
//  - wanted playlists not shown yet are inserted at their place in the
//    wanted list; a playlist the list holds twice gets one row.
// Then every shown category that is no longer wanted goes away with its
// playlists and the spacer just before it.
//
// Categories are identified by their display name; playlists by
// PlaylistWrapper::isEqual. Main thread only.
#ifndef TULK_GUI_SIDEBAR_SIDEBAR_TREE_H_
#define TULK_GUI_SIDEBAR_SIDEBAR_TREE_H_

#include <map>
#include <string>
#include <vector>

#include "gui/sidebar/playlist_wrapper.h"

namespace Tulk {

class SidebarTree {
 public:
  enum Kind { Header, Spacer, Playlist, NoRow };

  // Told around every change of the rows, with the rows as numbered before
  // the change.
  class Listener {
   public:
    virtual ~Listener() {}
    virtual void beginInsertRow(int row) = 0;
    virtual void endInsertRow() = 0;
    virtual void beginRemoveRows(int first, int last) = 0;
    virtual void endRemoveRows() = 0;
    // The row at from goes to to (its row number once moved).
    virtual void beginMoveRow(int from, int to) = 0;
    virtual void endMoveRow() = 0;
  };

  // What the sidebar should show: category names in display order and the
  // playlists of each name.
  struct Wanted {
    std::vector<std::string> categories;
    std::map<std::string, std::vector<PlaylistWrapperPtr>> playlists;
  };

  // What a row shows: a header's name ("" for a spacer) or a playlist.
  struct RowObject {
    Kind kind = NoRow;
    std::string name;
    PlaylistWrapperPtr playlist;
  };

  // True when any row changed. listener may be null.
  bool update(Wanted const& wanted, Listener* listener);

  int rowCount() const;
  Kind kind(int row) const;
  // The row's object; kind NoRow outside the rows.
  RowObject object(int row) const;
  // Empty unless the row is a playlist row.
  PlaylistWrapperPtr playlist(int row) const;
  // The first playlist row holding a wrapper equal to playlist; -1 if none.
  int rowForPlaylist(PlaylistWrapper const& playlist) const;
  // The first row, header, spacer or playlist, showing an equal object;
  // -1 if none.
  int rowForObject(RowObject const& object) const;

 private:
  struct TopNode {
    std::string name;  // "" for a spacer
    bool spacer = false;
    std::vector<PlaylistWrapperPtr> children;
  };

  int rowOfNode(std::size_t node) const;
  int findNode(std::string const& name) const;
  void insertNode(std::size_t at, TopNode const& node, Listener* listener);
  // Adds the header of a category not shown yet, and its spacer.
  void insertCategory(std::string const& category, std::vector<std::string> const& wantedOrder,
                      Listener* listener);
  // Gives renamed rows of the node their new wrapper and moves the rows
  // into the wanted order; every row must be wanted. True when any row
  // moved.
  bool placeInWantedOrder(std::size_t node, std::vector<PlaylistWrapperPtr> const& want,
                          Listener* listener);

  std::vector<TopNode> _nodes;
};

}  // namespace Tulk

#endif  // TULK_GUI_SIDEBAR_SIDEBAR_TREE_H_
