// The audio output as the playback engine sees it: once playing, it pulls
// PCM (the engine's format: 44,100 Hz stereo 32-bit float) from the
// playback controller on a thread of its own.
//
// A cycle whose pull returns fewer bytes than asked is played with the rest
// filled with zeros, so the end of a song is heard.
//
// Thread safety: every operation may be called from any thread, stop also
// from inside a pull on the output's own thread.
#ifndef TULK_CORE_PLAYBACK_I_PLAYBACK_WORKER_H_
#define TULK_CORE_PLAYBACK_I_PLAYBACK_WORKER_H_

#include <mutex>

#include <boost/shared_ptr.hpp>

namespace Tulk {

class PlaybackController;

class IPlaybackWorker {
 public:
  virtual ~IPlaybackWorker() {}

  virtual void play() = 0;
  virtual void stop() = 0;
  // 0 to 1.
  virtual void setVolume(float volume) = 0;
  // The output keeps the controller it pulls from; an empty pointer lets
  // it go.
  virtual void setController(boost::shared_ptr<PlaybackController> const& controller) {
    std::lock_guard<std::mutex> lock(_controllerMutex);
    _controller = controller;
  }
  // Reads the device's volume back; false when it has none to read.
  virtual bool resetVolume() { return false; }
  // A device id (device in the low 32 bits, data source in the high ones);
  // 0 follows the system's default output.
  virtual void selectDeviceId(unsigned long long) {}
  // Whether the output can play now (its sound server can be reached). An
  // output that loses or regains it tells its controller
  // (PlaybackController::outputReachabilityChanged).
  virtual bool isAvailable() { return true; }

  // The samples every output of this system takes: 1 is 32-bit float (0
  // would be signed 16-bit).
  static int sampleFormat() { return 1; }

 protected:
  boost::shared_ptr<PlaybackController> controller() {
    std::lock_guard<std::mutex> lock(_controllerMutex);
    return _controller;
  }

 private:
  std::mutex _controllerMutex;
  boost::shared_ptr<PlaybackController> _controller;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_I_PLAYBACK_WORKER_H_
