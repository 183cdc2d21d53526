/*
 * Asks the held playlist on every call, so a rename shows the next time the title is read.
 */
#include "core/model/add_to_playlist_intent.h"

#include "core/model/i_playlist.h"

namespace Tulk {

std::string AddToPlaylistIntent::name() const { return _playlist->name(); }

void AddToPlaylistIntent::apply(std::vector<boost::shared_ptr<ISong>> const& songs) const {
  _playlist->addSongs(songs);
}

}  // namespace Tulk
