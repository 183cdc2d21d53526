// The player's logic over a real controller, with the controller-facing
// operations recorded: what the player asked to seek and replay, what it
// prepared as the next song and the listening time it reported.
#ifndef TULK_TESTS_PLAYBACK_PROBE_PLAYER_H_
#define TULK_TESTS_PLAYBACK_PROBE_PLAYER_H_

#include <mutex>
#include <string>
#include <vector>

#include "core/playback/playback_controller.h"
#include "core/playback/player_base.h"

namespace Tulk {

// Operations are noted as strings in call order, listening times in a list of their own. The mutex
// covers only these lists and is not held during controller calls.
class ProbePlayer : public PlayerBase {
 public:
  static boost::shared_ptr<ProbePlayer> create(
      boost::shared_ptr<PlaybackController> const& controller) {
    boost::shared_ptr<ProbePlayer> player(new ProbePlayer(controller));
    // Run on the finished object, so a virtual call made in it reaches the overrides here, which
    // it would not from the base constructor.
    player->restoreModes();
    return player;
  }

  void playPause() override {
    if (_playing.lastValue()) {
      controller()->pause();
      _playing.signal(false);
    } else if (resumeCurrentSong()) {
      _playing.signal(true);
    }
  }
  bool replayFinishedSong() override {
    // The controller is asked before recording because the entry holds its answer, "replay yes" or
    // "replay no".
    bool replayed = controller()->replayFinishedSong();
    record("replay " + std::string(replayed ? "yes" : "no"));
    return replayed;
  }
  void seekToRatio(float ratio) override {
    // std::to_string writes six decimals, so a ratio of 0.5 is recorded as "seek 0.500000".
    record("seek " + std::to_string(ratio));
    controller()->seekToRatio(ratio);
  }
  void playTimePassed(float seconds) override {
    std::lock_guard<std::mutex> lock(_mutex);
    _listened.push_back(seconds);
  }
  bool isCurrentDownloadFinished() override { return controller()->isCurrentDownloadFinished(); }
  void setNext(boost::shared_ptr<ISong> const& song,
               boost::shared_ptr<IPlaybackData> const& data) override {
    // A song "a" without data gives "next a nodata"; a null song and null data give "next -
    // nodata".
    record("next " + (song ? song->id() : std::string("-")) + (data ? "" : " nodata"));
    controller()->setNext(song, data);
  }

  std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _calls;
  }
  std::vector<float> listened() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _listened;
  }
  void clearCalls() {
    std::lock_guard<std::mutex> lock(_mutex);
    // Listening times stay; only the recorded calls are dropped.
    _calls.clear();
  }

 private:
  explicit ProbePlayer(boost::shared_ptr<PlaybackController> const& controller)
      : PlayerBase(controller) {}

  void record(std::string const& call) {
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.push_back(call);
  }

  std::mutex _mutex;
  std::vector<std::string> _calls;
  std::vector<float> _listened;
};

}  // namespace Tulk

#endif  // TULK_TESTS_PLAYBACK_PROBE_PLAYER_H_
