// The transport operations that the desktop services (media keys over
// MPRIS, the tray, global shortcuts, the notification's "Skip") press, the
// same as the top bar's buttons. Main thread only.
#ifndef TULK_GUI_CONTROLS_PLAYBACK_ACTIONS_H_
#define TULK_GUI_CONTROLS_PLAYBACK_ACTIONS_H_

namespace Tulk {

class IPlaybackActions {
 public:
  virtual ~IPlaybackActions() {}
  // A press of the play button: flips its state, then plays or pauses.
  virtual void togglePlay() = 0;
  // Pauses when playing; the button then shows paused.
  virtual void pausePlayback() = 0;
  // Pauses and goes back to the start of the song, which stays loaded:
  // the next play starts it from there.
  virtual void stopPlayback() = 0;
  virtual void next() = 0;
  virtual void prev() = 0;
  virtual void jumpToSong() = 0;
  virtual bool isPlaying() const = 0;
  // The volume slider, 0 to 100; setting it moves the slider and sets the
  // output volume as the user's move would.
  virtual int volume() const = 0;
  virtual void setVolume(int value) = 0;
  // The player's modes, as the shuffle and repeat buttons show them;
  // repeat is an IPlayer::Repeat (-1 one song, 0 off, 1 the list).
  virtual bool shuffle() const = 0;
  virtual void setShuffle(bool on) = 0;
  virtual int repeat() const = 0;
  virtual void setRepeat(int mode) = 0;
};

}  // namespace Tulk

#endif  // TULK_GUI_CONTROLS_PLAYBACK_ACTIONS_H_
