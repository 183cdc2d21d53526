// A song made from a service song record: known by its service id and its
// record only, held in memory and never written to the store (catalogue
// songs of a search, radio songs, shared playlists, the thumbs-up list).
// Its entry id is its song id.
//
// Every conversion makes new objects; the song model tells two of them to
// be the same song by "matchedKey" or id.
//
// Thread safety: attributes are written while the conceiver makes the song,
// before another thread sees it; afterwards any thread may read it.

#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_DIRECT_SONG_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_DIRECT_SONG_H_

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>

#include "core/model/persistent_song.h"

namespace Tulk {

class GooglePlaySession;

class GooglePlayDirectSong : public PersistentSong {
 public:
  GooglePlayDirectSong(std::string const& id,
                       boost::weak_ptr<GooglePlaySession> const& session);

  // The rating goes to the service through the owning session; nothing is
  // sent while the account's session does not exist.
  void save() override;
  // Empty while the account's session does not exist.
  boost::shared_ptr<ISession> session() const override;
  // Asked of the owning session; empty without one.
  boost::shared_ptr<IPlaybackData> playbackData() const override;

 private:
  boost::weak_ptr<GooglePlaySession> _session;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_DIRECT_SONG_H_
