// Told by the playback controller about what the top bar shows, so that
// the desktop's own now-playing displays (tray, notifications, media
// player bus, now-playing file) follow it. Main thread only.
#ifndef TULK_GUI_CONTROLS_NOW_PLAYING_OBSERVER_H_
#define TULK_GUI_CONTROLS_NOW_PLAYING_OBSERVER_H_

#include <boost/shared_ptr.hpp>

#include "gui/controls/i_controls_view.h"

namespace Tulk {

class ISong;

class INowPlayingObserver {
 public:
  virtual ~INowPlayingObserver() {}
  // After every change of the played entry, at set-up and on a refresh of
  // the display; song is empty when nothing plays.
  virtual void songDisplayed(boost::shared_ptr<ISong> const& song,
                             NowPlayingLines const& lines) = 0;
  // The song is heard now (its first samples played); empty while the
  // played entry waits for its data, after it failed to start and when
  // nothing plays. Also on a refresh of the display. What announces a song
  // (notifications, the now-playing file) follows this, not songDisplayed.
  virtual void songHeard(boost::shared_ptr<ISong> const&, NowPlayingLines const&) {}
  virtual void playingChanged(bool playing) = 0;
  // The position or the elapsed time moved.
  virtual void positionChanged() {}
  // The volume slider moved (by the user, the output device or a setVolume).
  virtual void volumeChanged(int) {}
  // The player published its shuffle or repeat mode.
  virtual void modesChanged(bool, int) {}
};

}  // namespace Tulk

#endif  // TULK_GUI_CONTROLS_NOW_PLAYING_OBSERVER_H_
