// An audio output without a sound device: once playing, it pulls cycles of
// 512 frames from the controller on a thread of its own, either at the pace
// of real playback or as fast as the controller delivers, keeps what it
// pulled, and can write it to a WAV file (32-bit float, 44.1 kHz stereo).
//
// A cycle that delivers fewer bytes than asked is kept with the rest filled
// with zeros; a cycle that delivers nothing is silence and is only counted
// (so buffering does not fill the capture with zeros).
//
// Thread safety: every operation may be called from any thread; stop also
// from inside a pull on the worker's own thread.
#ifndef TULK_CORE_PLAYBACK_CAPTURE_WORKER_H_
#define TULK_CORE_PLAYBACK_CAPTURE_WORKER_H_

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/playback/i_playback_worker.h"

namespace Tulk {

class CaptureWorker : public IPlaybackWorker {
 public:
  enum Mode { kRealTime, kAsFastAsPossible };

  static const int kFramesPerCycle = 512;

  // With a wavPath, what is kept also goes to that file, completed when the
  // worker is destroyed. keepSamples false keeps only the counts.
  explicit CaptureWorker(Mode mode, std::string const& wavPath = std::string(),
                         bool keepSamples = true);
  ~CaptureWorker() override;

  void play() override;
  void stop() override;
  void setVolume(float volume) override;

  bool isPlaying();
  float volume();
  // The interleaved samples kept so far.
  std::vector<float> samples();
  // Bytes delivered by each pull, in order, silent cycles included.
  std::vector<int> cycleResults();
  // Number of cycles that delivered anything.
  size_t soundCycles();

 private:
  void run();
  void writeWavHeader(unsigned dataBytes);

  Mode _mode;
  bool _keepSamples;
  std::mutex _mutex;
  std::condition_variable _wake;
  bool _playing;
  bool _quit;
  // Set by the destructor; shared with the thread, which may itself drop
  // the last reference (through the controller) and must then stop
  // without touching this object again.
  std::shared_ptr<std::atomic<bool>> _destroyed;
  float _volume;
  std::vector<float> _samples;
  std::vector<int> _cycleResults;
  size_t _soundCycles;
  std::FILE* _wav;
  unsigned _wavDataBytes;
  std::thread _thread;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_CAPTURE_WORKER_H_
