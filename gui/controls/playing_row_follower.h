// When the song table follows the playing song: a song the user started
// is jumped to at once and the table's scroll position there is recorded;
// afterwards each new playing song is jumped to while the table is still
// where it was left and shows the played playlist. A turn of the scroll
// wheel holds the automatic jumps back for kFollowDelaySeconds; a jump
// ends the hold.
//
// Plain state and decisions; the controller measures the table and the
// clock and makes the jumps. Thread safety: one thread at a time.
#ifndef TULK_GUI_CONTROLS_PLAYING_ROW_FOLLOWER_H_
#define TULK_GUI_CONTROLS_PLAYING_ROW_FOLLOWER_H_

namespace Tulk {

class PlayingRowFollower {
 public:
  static constexpr double kFollowDelaySeconds = 25.0;

  // The user turned the scroll wheel at now (seconds).
  void noteUserScroll(double now) { _lastUserScroll = now; }
  // A jump to the playing row was made.
  void jumped() { _lastUserScroll = 0.0; }
  // The table was left at origin by the user's own start of a song.
  void recordOrigin(double origin) { _origin = origin; }
  // The song about to start was started by the user, who has been taken
  // to it already: the start itself makes no second jump.
  void skipNextJump() { _skipNextJump = true; }

  // Whether the user has moved the table since it was left at the
  // recorded origin (or shows another playlist than the played one).
  bool userMoved(double origin, bool showsPlayedPlaylist) const {
    return origin != _origin || !showsPlayedPlaylist;
  }
  // Whether starting a song jumps to it: once per start, not when the
  // user moved the table or the start was the user's own.
  bool jumpsOnStart(bool userMoved) {
    bool const jump = !userMoved && !_skipNextJump;
    _skipNextJump = false;
    return jump;
  }
  // Whether a newly playing song is jumped to at now: not while the
  // scroll wheel's hold lasts.
  bool followsAt(double now) const { return now >= _lastUserScroll + kFollowDelaySeconds; }

 private:
  double _lastUserScroll = 0.0;
  double _origin = 0.0;
  bool _skipNextJump = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_CONTROLS_PLAYING_ROW_FOLLOWER_H_
