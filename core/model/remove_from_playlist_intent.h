// "Remove from Playlist": removes the entries from the playlist.
#ifndef TULK_CORE_MODEL_REMOVE_FROM_PLAYLIST_INTENT_H_
#define TULK_CORE_MODEL_REMOVE_FROM_PLAYLIST_INTENT_H_

#include "core/model/i_song_intent.h"

namespace Tulk {

class IPlaylist;

class RemoveFromPlaylistIntent : public ISongIntent {
 public:
  explicit RemoveFromPlaylistIntent(boost::shared_ptr<IPlaylist> const& playlist)
      : _playlist(playlist) {}
  std::string name() const override { return "Remove from Playlist"; }
  void applyToEntries(std::vector<SongEntry> const& entries) override;

 private:
  // A strong reference, so the playlist lives at least as long as the intent, whereas the library
  // intent lets its session go. It is dereferenced unchecked, so it must not be null.
  boost::shared_ptr<IPlaylist> _playlist;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_REMOVE_FROM_PLAYLIST_INTENT_H_
