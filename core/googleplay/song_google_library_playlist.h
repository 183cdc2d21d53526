// The library playlist of a Google Play Music session: removing songs from
// it also deletes them from the user's library on the service, through the
// session's request executor, after the local removal.
#ifndef TULK_CORE_GOOGLEPLAY_SONG_GOOGLE_LIBRARY_PLAYLIST_H_
#define TULK_CORE_GOOGLEPLAY_SONG_GOOGLE_LIBRARY_PLAYLIST_H_

#include "core/model/song_library_playlist.h"

namespace Tulk {

class GooglePlaySession;

class SongGoogleLibraryPlaylist : public SongLibraryPlaylist {
 public:
  static boost::shared_ptr<SongGoogleLibraryPlaylist> create(
      boost::shared_ptr<GooglePlaySession> session);

  explicit SongGoogleLibraryPlaylist(boost::shared_ptr<GooglePlaySession> const& session);

  void removeSongs(std::vector<SongEntry> const& entries) override;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_SONG_GOOGLE_LIBRARY_PLAYLIST_H_
