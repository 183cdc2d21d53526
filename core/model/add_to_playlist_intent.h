// "Add to Playlist" entry and the drop on a user playlist: adds the songs to
// the playlist, whose current name is the menu title. Keeps it alive.
#ifndef TULK_CORE_MODEL_ADD_TO_PLAYLIST_INTENT_H_
#define TULK_CORE_MODEL_ADD_TO_PLAYLIST_INTENT_H_

#include "core/model/i_song_intent.h"

namespace Tulk {

class IPlaylist;

class AddToPlaylistIntent : public ISongNoIndexIntent {
 public:
  explicit AddToPlaylistIntent(boost::shared_ptr<IPlaylist> const& playlist)
      : _playlist(playlist) {}
  std::string name() const override;
  void apply(std::vector<boost::shared_ptr<ISong>> const& songs) const override;

 private:
  boost::shared_ptr<IPlaylist> _playlist;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_ADD_TO_PLAYLIST_INTENT_H_
