// The program's player: PlayerBase bound to the playback controller.
//
// Thread safety: as PlayerBase. The play-time listener may be installed from
// any thread; it is called on the thread of the position report.
#ifndef TULK_CORE_PLAYBACK_PLAYER_H_
#define TULK_CORE_PLAYBACK_PLAYER_H_

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "core/playback/player_base.h"

namespace Tulk {

class Player : public PlayerBase {
 public:
  typedef boost::function<void(float)> PlayTimeListener;

  // The player of the process-wide controller, with shuffle and repeat
  // restored from the preferences. Called once at start-up, on the main
  // thread.
  static boost::shared_ptr<Player> create();
  // The same over a given controller (tests).
  static boost::shared_ptr<Player> create(boost::shared_ptr<PlaybackController> const& controller);

  // Receives the seconds listened to, as the Last.fm count wants them; an
  // empty listener drops them.
  static void setPlayTimeListener(PlayTimeListener const& listener);

  void playPause() override;
  bool replayFinishedSong() override;
  void seekToRatio(float ratio) override;
  void playTimePassed(float seconds) override;
  bool isCurrentDownloadFinished() override;
  void setNext(boost::shared_ptr<ISong> const& song,
               boost::shared_ptr<IPlaybackData> const& data) override;

 private:
  explicit Player(boost::shared_ptr<PlaybackController> const& controller);
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_PLAYER_H_
