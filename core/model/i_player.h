// The player as the user interface and the song lists see it: the
// observable playing state and the user's operations.
//
// Every observable value keeps its current value under the process-wide
// value lock and notifies after the lock is released. ratingChanged fires
// after the player gave a song (the played one or any other) a new rating
// and saved it, on the thread that made the change.
#ifndef TULK_CORE_MODEL_I_PLAYER_H_
#define TULK_CORE_MODEL_I_PLAYER_H_

#include <string>

#include <boost/shared_ptr.hpp>

#include "core/base/connector.h"
#include "core/base/event_signal.h"
#include "core/base/value_signal.h"
#include "core/model/song.h"
#include "core/model/song_entry.h"
#include "core/model/song_grouping.h"

namespace Tulk {

class IPlaylist;
class ISession;

class IPlayer {
 public:
  // A fixed underlying type: a stored value outside the three is kept as
  // it is (and acts as RepeatOff).
  enum Repeat : int { RepeatOne = -1, RepeatOff = 0, RepeatAll = 1 };

  IPlayer() : _playing(false), _ratio(0.0f), _waitingForData(false), _rating(0) {}
  virtual ~IPlayer() {}

  virtual void previous() = 0;
  virtual void playPause() = 0;
  virtual void next() = 0;
  virtual void cycleRating(boost::shared_ptr<ISong> const& song) = 0;
  virtual void cyclePlayedSongRating() = 0;
  virtual void seek(float ratio) = 0;
  // The modes are the player's: it stores them and publishes them through
  // shuffle() and repeat().
  virtual void setShuffle(bool on) = 0;
  virtual void setRepeat(Repeat mode) = 0;
  virtual void playEntry(boost::shared_ptr<IPlaylist> const& playlist,
                         SongEntry const& entry) = 0;
  // The session's account has been signed out: nothing of it may play on.
  // When the played song is one of its songs, playback stops (no played
  // entry, not playing); a song of it prepared to follow is dropped, also
  // while another session's song plays. Main thread.
  virtual void stopPlayingFrom(boost::shared_ptr<ISession> const& session) = 0;
  // Gives the played song this rating (0 none, 1 down, 5 up) through the
  // player's rating value: the player stores and saves it and fires
  // ratingChanged, as for a rating cycled by the player. Nothing happens
  // while nothing plays or when the song has that rating already.
  void ratePlayedSong(int rating) { _rating.signal(rating); }
  // Plays the entry as a part of the application's current playlist (the
  // one the window shows), read at this moment: next and previous then move
  // in that playlist's list. The entry need not be in it. Main thread, as
  // playEntry; without an application object the entry plays on its own.
  void playInSelectedPlaylist(SongEntry const& entry);

  Base::Connector<Base::EventSignal> ratingChanged() {
    return Base::connector(_ratingChanged);
  }
  Base::ValueSignal<bool>& playing() { return _playing; }
  Base::ValueSignal<float>& ratio() { return _ratio; }
  Base::ValueSignal<std::string>& elapsed() { return _elapsed; }
  Base::ValueSignal<std::string>& remaining() { return _remaining; }
  Base::ValueSignal<SongEntry>& playedSong() { return _playedSong; }
  // The played entry once its song is heard (its first samples reached the
  // output); empty while it waits for its data, after it failed to start
  // and when nothing plays. What announces a song follows this value.
  Base::ValueSignal<SongEntry>& soundingSong() { return _soundingSong; }
  // True from the start of a played entry until it is heard, fails to
  // start or playback stops: the song waits for its data.
  Base::ValueSignal<bool>& waitingForData() { return _waitingForData; }
  Base::ValueConnector<bool> shuffle() { return Base::connector(_shuffle); }
  Base::ValueConnector<Repeat> repeat() { return Base::connector(_repeat); }
  SongGrouping playedGrouping() const { return _playedGrouping; }
  boost::shared_ptr<IPlaylist> playedPlaylist() const {
    return _playedPlaylist.lastValue();
  }

 protected:
  Base::EventSignal _ratingChanged;
  Base::ValueSignal<bool> _playing;
  Base::ValueSignal<float> _ratio;
  Base::ValueSignal<std::string> _elapsed;
  Base::ValueSignal<std::string> _remaining;
  Base::ValueSignal<SongEntry> _playedSong;
  Base::ValueSignal<SongEntry> _soundingSong;
  Base::ValueSignal<bool> _waitingForData;
  Base::ValueSignal<bool> _shuffle;
  Base::ValueSignal<Repeat> _repeat;
  Base::ValueSignal<int> _rating;
  SongGrouping _playedGrouping;
  Base::ManagedValue<boost::shared_ptr<IPlaylist>> _playedPlaylist;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_I_PLAYER_H_
