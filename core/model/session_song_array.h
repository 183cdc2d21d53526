// A song list that belongs to a session: it offers the radio action for one
// song of a Google Play Music session and the "Add to Playlist" submenu.
// Holds its session and the session's application object weakly.
//
// Thread safety: that of SortedSongArray; the intents are asked for on the
// main thread.
#ifndef TULK_CORE_MODEL_SESSION_SONG_ARRAY_H_
#define TULK_CORE_MODEL_SESSION_SONG_ARRAY_H_

#include <boost/weak_ptr.hpp>

#include "core/model/sorted_song_array.h"

namespace Tulk {

class IApp;
class ISession;

class SessionSongArray : public SortedSongArray {
 public:
  // The session must be alive.
  explicit SessionSongArray(boost::shared_ptr<ISession> const& session);

  boost::weak_ptr<ISession> session() const { return _session; }

  // One radio intent for a single entry of a Google Play Music session.
  std::vector<boost::shared_ptr<ISongIntent>> songIntents(
      std::vector<SongEntry> const& selection,
      std::string const& column) const override;
  // "Add to Playlist": one intent per user playlist, then "New Playlist";
  // nothing when the session is gone or keeps no user playlists.
  std::vector<std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>>
  groupedSongIntents(std::vector<SongEntry> const& selection) const override;

 private:
  boost::weak_ptr<ISession> _session;
  boost::weak_ptr<IApp> _app;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SESSION_SONG_ARRAY_H_
