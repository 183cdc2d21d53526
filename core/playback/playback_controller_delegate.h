// The listener of the playback controller: the player. Position reports
// arrive on the controller's report thread every 250 ms; itemFinished
// always arrives on the main thread.
#ifndef TULK_CORE_PLAYBACK_PLAYBACK_CONTROLLER_DELEGATE_H_
#define TULK_CORE_PLAYBACK_PLAYBACK_CONTROLLER_DELEGATE_H_

#include <boost/shared_ptr.hpp>

namespace Tulk {

class ISong;

class PlaybackControllerDelegate {
 public:
  virtual ~PlaybackControllerDelegate() {}

  // Seconds played of the current song.
  virtual void elapsedChanged(float seconds) = 0;
  virtual void remainingChanged(float seconds) = 0;
  // The position as a fraction of the song's duration.
  virtual void progressChanged(float ratio) = 0;
  // The song's item has played out, or the song had nothing to play.
  virtual void itemFinished(boost::shared_ptr<ISong> const& song) = 0;
  // The first samples of the song's item reached the output: the song is
  // heard now. Once per item made current (a replay of the finished item
  // counts again). Arrives on the main thread.
  virtual void itemStarted(boost::shared_ptr<ISong> const&) {}
  // The output cannot play (no sound server): a play was refused or the
  // playing output lost its server, and the controller has paused.
  // Arrives on the main thread.
  virtual void outputUnavailable() {}
  // The output can play again after it could not. Main thread.
  virtual void outputAvailable() {}
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_PLAYBACK_CONTROLLER_DELEGATE_H_
