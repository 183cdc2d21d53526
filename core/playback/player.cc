/*
 * Passes the base player's replay, seek, download and next-song operations on to the playback
 * controller, and turns play/pause into a pause or a queued resume. Listened seconds go to one
 * listener shared by all players, under its own mutex.
 */
#include "core/playback/player.h"

#include <mutex>

#include "core/playback/playback_controller.h"

namespace Tulk {

namespace {

std::mutex& listenerMutex() {
  static std::mutex mutex;
  return mutex;
}

Player::PlayTimeListener& playTimeListener() {
  static Player::PlayTimeListener listener;
  return listener;
}

}  // namespace

boost::shared_ptr<Player> Player::create() { return create(PlaybackController::instance()); }

boost::shared_ptr<Player> Player::create(boost::shared_ptr<PlaybackController> const& controller) {
  boost::shared_ptr<Player> player(new Player(controller));
  // Has to wait until the shared_ptr owns the player: it calls shared_from_this, which fails
  // inside the constructor.
  player->restoreModes();
  return player;
}

Player::Player(boost::shared_ptr<PlaybackController> const& controller) : PlayerBase(controller) {}

void Player::setPlayTimeListener(PlayTimeListener const& listener) {
  std::lock_guard<std::mutex> lock(listenerMutex());
  playTimeListener() = listener;
}

void Player::playPause() {
  if (_playing.lastValue()) {
    controller()->pause();
    _playing.signal(false);
    return;
  }
  // False means neither a current song nor a played entry exists, so the state stays not playing.
  if (!resumeCurrentSong()) return;
  _playing.signal(true);
}

bool Player::replayFinishedSong() { return controller()->replayFinishedSong(); }

void Player::seekToRatio(float ratio) { controller()->seekToRatio(ratio); }

void Player::playTimePassed(float seconds) {
  PlayTimeListener listener;
  {
    std::lock_guard<std::mutex> lock(listenerMutex());
    // The copy is called after the lock is released, so a listener may install another one without
    // deadlock.
    listener = playTimeListener();
  }
  if (listener) listener(seconds);
}

bool Player::isCurrentDownloadFinished() { return controller()->isCurrentDownloadFinished(); }

void Player::setNext(boost::shared_ptr<ISong> const& song,
                     boost::shared_ptr<IPlaybackData> const& data) {
  controller()->setNext(song, data);
}

}  // namespace Tulk
