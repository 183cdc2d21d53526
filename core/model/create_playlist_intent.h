// "New Playlist": a new user playlist of the songs, named after the first
// song's title ("New playlist" without songs).
#ifndef TULK_CORE_MODEL_CREATE_PLAYLIST_INTENT_H_
#define TULK_CORE_MODEL_CREATE_PLAYLIST_INTENT_H_

#include "core/model/i_song_intent.h"

namespace Tulk {

class PlaylistSession;

class CreatePlaylistIntent : public ISongNoIndexIntent {
 public:
  explicit CreatePlaylistIntent(boost::shared_ptr<PlaylistSession> const& session)
      : _session(session) {}
  std::string name() const override { return "New Playlist"; }
  void apply(std::vector<boost::shared_ptr<ISong>> const& songs) const override;

 private:
  boost::shared_ptr<PlaylistSession> _session;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_CREATE_PLAYLIST_INTENT_H_
