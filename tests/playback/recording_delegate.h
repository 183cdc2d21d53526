// A controller delegate that records what it is told.
#ifndef TULK_TESTS_PLAYBACK_RECORDING_DELEGATE_H_
#define TULK_TESTS_PLAYBACK_RECORDING_DELEGATE_H_

#include <mutex>
#include <vector>

#include "core/base/main_queue.h"
#include "core/playback/playback_controller_delegate.h"

namespace Tulk {

// Collects time reports and started and finished songs under one mutex, so callbacks and the test
// may run on different threads; the getters return copies. Elapsed and remaining times are only
// held until a progress value completes the report, so progress has to come last.
class RecordingDelegate : public PlaybackControllerDelegate {
 public:
  struct Report {
    float elapsed;
    float remaining;
    float progress;
  };

  void elapsedChanged(float seconds) override {
    std::lock_guard<std::mutex> lock(_mutex);
    _pending.elapsed = seconds;
  }
  void remainingChanged(float seconds) override {
    std::lock_guard<std::mutex> lock(_mutex);
    _pending.remaining = seconds;
  }
  void progressChanged(float ratio) override {
    std::lock_guard<std::mutex> lock(_mutex);
    _pending.progress = ratio;
    // The pending values are not reset: 3, 7 and 0.3 make one report, and a lone progress of 0.4
    // after it makes another with 3 and 7 again.
    _reports.push_back(_pending);
  }
  void itemFinished(boost::shared_ptr<ISong> const& song) override {
    std::lock_guard<std::mutex> lock(_mutex);
    // Repeated finishes of a song are all kept, and the stored pointer keeps the song alive as
    // long as this delegate.
    _finished.push_back(song);
    // Stays set once a finish came from another thread; starts are not checked.
    if (!Base::MainQueue::isMainThread()) _finishedOffMain = true;
  }

  void itemStarted(boost::shared_ptr<ISong> const& song) override {
    std::lock_guard<std::mutex> lock(_mutex);
    _started.push_back(song);
  }

  std::vector<boost::shared_ptr<ISong>> started() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _started;
  }
  std::vector<Report> reports() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _reports;
  }
  std::vector<boost::shared_ptr<ISong>> finished() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _finished;
  }
  size_t finishedCount() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _finished.size();
  }
  bool finishedOffMain() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _finishedOffMain;
  }

 private:
  std::mutex _mutex;
  Report _pending{0, 0, 0};
  std::vector<Report> _reports;
  std::vector<boost::shared_ptr<ISong>> _finished;
  std::vector<boost::shared_ptr<ISong>> _started;
  bool _finishedOffMain = false;
};

}  // namespace Tulk

#endif  // TULK_TESTS_PLAYBACK_RECORDING_DELEGATE_H_
