/*
 * Leaves creation to the session, which this intent keeps alive until destroyed.
 */
#include "core/model/create_playlist_intent.h"

#include "core/model/playlist_session.h"

namespace Tulk {

void CreatePlaylistIntent::apply(std::vector<boost::shared_ptr<ISong>> const& songs) const {
  _session->createPlaylistFromSongs(songs);
}

}  // namespace Tulk
