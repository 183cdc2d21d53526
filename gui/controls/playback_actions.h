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
  virtual void next() = 0;
  virtual void prev() = 0;
  virtual void jumpToSong() = 0;
  virtual bool isPlaying() const = 0;
};

}  // namespace Tulk

#endif  // TULK_GUI_CONTROLS_PLAYBACK_ACTIONS_H_
