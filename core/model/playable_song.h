// A song of a session, which supplies its playback data. Made over a store
// record, or from a bare id over an in-memory record that is never stored
// (a search result, a radio song). The session is held weakly: a song
// outlives a signed-out session and then gives no playback data.
//
// Never made by itself; the session's song kinds complete it.
//
// Thread safety: that of PersistentSong; playbackData may block on the
// network.
#ifndef TULK_CORE_MODEL_PLAYABLE_SONG_H_
#define TULK_CORE_MODEL_PLAYABLE_SONG_H_

#include <string>

#include <boost/weak_ptr.hpp>

#include "core/model/persistent_song.h"

namespace Tulk {

class PlayableSong : public PersistentSong {
 public:
  PlayableSong(boost::shared_ptr<Base::ManagedObject> const& object,
               boost::weak_ptr<ISession> const& owner);
  PlayableSong(std::string const& id, boost::weak_ptr<ISession> const& owner);

  void save() override {}
  // The session's stream for this song; empty when the session is gone.
  boost::shared_ptr<IPlaybackData> playbackData() const override;

  // An in-memory "Song" record with no origin, whose "id" is the text as
  // given.
  static boost::shared_ptr<Base::ManagedObject> makeSongObject(std::string const& id);

 private:
  boost::weak_ptr<ISession> _owner;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_PLAYABLE_SONG_H_
