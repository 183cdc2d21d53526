/*
 * Holds a playlist with its name at that moment and compares pointers first, so isSamePlaylist is
 * reached only when neither is empty.
 */
#include "gui/sidebar/playlist_wrapper.h"

#include "core/model/i_playlist.h"

namespace Tulk {

PlaylistWrapper::PlaylistWrapper(boost::shared_ptr<IPlaylist> const& playlist)
    : _playlist(playlist), _name(playlist->name()) {}

bool PlaylistWrapper::isEqual(PlaylistWrapper const& other) const {
  if (_playlist == other._playlist) return true;
  if (!_playlist || !other._playlist) return false;
  return IPlaylist::isSamePlaylist(*_playlist, *other._playlist);
}

}  // namespace Tulk
