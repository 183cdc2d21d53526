/*
 * Locks the weak pointer afresh in each call, so a playlist that vanishes between the question and
 * apply turns apply into a no-op.
 */
#include "core/model/playlist_delete_intent.h"

#include "core/model/i_playlist.h"

namespace Tulk {

std::string PlaylistDeleteIntent::confirmationText() const {
  boost::shared_ptr<IPlaylist> const playlist = _playlist.lock();
  if (!playlist) return "";
  return "Are you sure you wish to delete " + playlist->name() + "?";
}

void PlaylistDeleteIntent::apply() {
  boost::shared_ptr<IPlaylist> const playlist = _playlist.lock();
  if (playlist) playlist->remove();
}

}  // namespace Tulk
