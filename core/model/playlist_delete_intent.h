// "Delete": removes the playlist, after the user confirmed, while it exists.
#ifndef TULK_CORE_MODEL_PLAYLIST_DELETE_INTENT_H_
#define TULK_CORE_MODEL_PLAYLIST_DELETE_INTENT_H_

#include <boost/weak_ptr.hpp>

#include "core/model/i_playlist_intent.h"

namespace Tulk {

class IPlaylist;

class PlaylistDeleteIntent : public IPlaylistIntent {
 public:
  explicit PlaylistDeleteIntent(boost::weak_ptr<IPlaylist> const& playlist)
      : _playlist(playlist) {}
  std::string name() const override { return "Delete"; }
  // Only while the playlist exists.
  bool needsConfirmation() const override { return !confirmationText().empty(); }
  // "" once the playlist is gone.
  std::string confirmationText() const override;
  void apply() override;

 private:
  boost::weak_ptr<IPlaylist> _playlist;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_PLAYLIST_DELETE_INTENT_H_
