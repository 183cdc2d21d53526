// Stream data held in memory for tests: the whole file is known up front,
// and the test decides how much of it has "arrived", can stall delivery,
// end it early (a truncated transfer) or fail it. Seeking makes the bytes
// from the new offset on arrive, as a range request would.
#ifndef TULK_TESTS_PLAYBACK_MEMORY_PLAYBACK_DATA_H_
#define TULK_TESTS_PLAYBACK_MEMORY_PLAYBACK_DATA_H_

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/playback/i_playback_data.h"

namespace Tulk {

class MemoryPlaybackData : public IPlaybackData {
 public:
  // arrived: how many bytes from the start are present at once (-1: all,
  // and the data is finished). knownSize: whether totalSize reports the
  // file's length before the data has finished.
  explicit MemoryPlaybackData(std::string bytes, int arrived = -1, bool knownSize = true);
  ~MemoryPlaybackData() override;

  static boost::shared_ptr<MemoryPlaybackData> complete(std::string const& bytes) {
    return boost::shared_ptr<MemoryPlaybackData>(new MemoryPlaybackData(bytes));
  }

  // Makes bytes up to end (from the current window start) present.
  void deliverTo(int end);
  void deliverAll();
  // From now on the last byte's arrival does not finish the data, as a
  // download's end is marked a moment after its last bytes; finishEarly()
  // then finishes it.
  void markEndLate();
  // No more bytes will come: a transfer that stopped early.
  void finishEarly();
  // The transfer failed with the status; no more bytes come.
  void fail(int status);
  // Delivers the rest on a thread of its own in chunks of chunkBytes every
  // pauseMicros, stopping (stalled) at stallAt until resume(); -1: no stall.
  void drip(int chunkBytes, int pauseMicros, int stallAt = -1);
  void resume();

  int seeks() const { return _seeks.load(); }
  int lastSeek() const { return _lastSeek.load(); }

  int availableFrom(int offset) override;
  void access(int offset, boost::function<void(char const*, int)> const& reader) override;
  int totalSize() override;
  bool isFinished() override;
  int hasFailed() override;
  int status() override { return 0; }
  void seek(int offset) override;

 private:
  int size() const { return static_cast<int>(_bytes.size()); }

  std::string const _bytes;
  bool const _knownSize;
  std::mutex _mutex;
  int _windowStart;  // bytes from here to _arrivedEnd are present
  int _arrivedEnd;
  bool _finished;
  bool _endMarkedLate;
  int _failed;
  bool _stalled;
  std::atomic<int> _seeks;
  std::atomic<int> _lastSeek;
  // Shared with the dripper: the last reference to this object may be
  // dropped on the dripper's own thread, inside a delivery.
  std::shared_ptr<std::atomic<bool>> _quit;
  std::thread _dripper;
};

}  // namespace Tulk

#endif  // TULK_TESTS_PLAYBACK_MEMORY_PLAYBACK_DATA_H_
