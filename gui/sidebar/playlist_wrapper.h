// One playlist as a sidebar row holds it: the playlist and the name it had
// when the wrapper was made.
//
// Two wrappers are equal when they hold the same playlist object or, both
// holding one, playlists with equal ids; so a playlist that was renamed
// (same id) keeps its row.
//
// Main thread only.
#ifndef TULK_GUI_SIDEBAR_PLAYLIST_WRAPPER_H_
#define TULK_GUI_SIDEBAR_PLAYLIST_WRAPPER_H_

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

namespace Tulk {

class IPlaylist;

class PlaylistWrapper {
 public:
  // playlist must not be empty.
  explicit PlaylistWrapper(boost::shared_ptr<IPlaylist> const& playlist);

  boost::shared_ptr<IPlaylist> const& playlist() const { return _playlist; }
  std::string const& name() const { return _name; }

  bool isEqual(PlaylistWrapper const& other) const;

 private:
  boost::shared_ptr<IPlaylist> _playlist;
  std::string _name;
};

typedef std::shared_ptr<PlaylistWrapper> PlaylistWrapperPtr;

}  // namespace Tulk

#endif  // TULK_GUI_SIDEBAR_PLAYLIST_WRAPPER_H_
