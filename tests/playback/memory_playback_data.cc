/*
 * Serves an in-memory byte string as if it were arriving over time. Only bytes from _windowStart
 * up to, not including, _arrivedEnd count as present; deliveries, the drip thread and seeks move
 * these bounds under _mutex. The mutex is released before notifyReached(), because a callback may
 * call methods that lock it again.
 */
#include "tests/playback/memory_playback_data.h"

#include <chrono>

namespace Tulk {

MemoryPlaybackData::MemoryPlaybackData(std::string bytes, int arrived, bool knownSize)
    : _bytes(std::move(bytes)),
      _knownSize(knownSize),
      _windowStart(0),
      _arrivedEnd(arrived < 0 ? static_cast<int>(_bytes.size()) : arrived),
      _finished(arrived < 0),
      _endMarkedLate(false),
      _failed(0),
      _stalled(false),
      _seeks(0),
      _lastSeek(-1),
      _quit(std::make_shared<std::atomic<bool>>(false)) {}

MemoryPlaybackData::~MemoryPlaybackData() {
  *_quit = true;
  if (!_dripper.joinable()) return;
  // A delivery's callbacks may hold the last reference: then this runs on
  // the dripper, which stops without touching this object again.
  if (_dripper.get_id() == std::this_thread::get_id()) {
    // A thread cannot join itself, and destroying a joinable std::thread would terminate the
    // program.
    _dripper.detach();
  } else {
    _dripper.join();
  }
}

void MemoryPlaybackData::deliverTo(int end) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_finished) return;
    if (end > size()) end = size();
    // The end only grows here: deliverTo(100) after 200 bytes have arrived leaves 200.
    if (end > _arrivedEnd) _arrivedEnd = end;
    if (_arrivedEnd == size() && !_endMarkedLate) _finished = true;
  }
  notifyReached();
}

void MemoryPlaybackData::deliverAll() { deliverTo(size()); }

void MemoryPlaybackData::markEndLate() {
  std::lock_guard<std::mutex> lock(_mutex);
  _endMarkedLate = true;
}

void MemoryPlaybackData::finishEarly() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _finished = true;
  }
  notifyReached();
}

void MemoryPlaybackData::fail(int status) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _failed = status;
    _finished = true;
  }
  notifyReached();
}

void MemoryPlaybackData::drip(int chunkBytes, int pauseMicros, int stallAt) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stalled = false;
  }
  std::shared_ptr<std::atomic<bool>> quit = _quit;
  // Call drip() once per object: assigning over a joinable std::thread terminates the program.
  _dripper = std::thread([this, quit, chunkBytes, pauseMicros, stallAt] {
    bool stallDone = false;
    while (!*quit) {
      int next;
      {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_finished) return;
        // The stall comes after the chunk that reaches stallAt: from 0 in chunks of 1000, a
        // stallAt of 2500 stops with 3000 present. stallDone keeps it from recurring after
        // resume().
        if (!stallDone && stallAt >= 0 && _arrivedEnd >= stallAt) {
          _stalled = true;
          stallDone = true;
        }
        if (_stalled) {
          next = -1;
        } else {
          next = _arrivedEnd + chunkBytes;
        }
      }
      // May destroy this object (see the destructor): only quit is read after.
      if (next >= 0) deliverTo(next);
      std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros));
    }
  });
}

void MemoryPlaybackData::resume() {
  std::lock_guard<std::mutex> lock(_mutex);
  _stalled = false;
}

int MemoryPlaybackData::availableFrom(int offset) {
  std::lock_guard<std::mutex> lock(_mutex);
  // With 100 to 300 present, offset 299 gives 1 and offset 300 gives 0.
  if (offset < _windowStart || offset >= _arrivedEnd) return 0;
  return _arrivedEnd - offset;
}

void MemoryPlaybackData::access(int offset,
                                boost::function<void(char const*, int)> const& reader) {
  waitSync(offset);
  int count = availableFrom(offset);
  if (count <= 0) return;
  // The bytes never move, so the reader may run without the lock.
  reader(_bytes.data() + offset, count);
}

int MemoryPlaybackData::totalSize() {
  std::lock_guard<std::mutex> lock(_mutex);
  if (_knownSize) return size();
  // With the length withheld, 0 stands for unknown until the data finishes; a transfer ended at
  // 300 bytes then reports 300.
  return _finished ? _arrivedEnd : 0;
}

bool MemoryPlaybackData::isFinished() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _finished;
}

int MemoryPlaybackData::hasFailed() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _failed;
}

void MemoryPlaybackData::seek(int offset) {
  ++_seeks;
  _lastSeek = offset;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // An offset equal to _arrivedEnd counts as here, so the running delivery simply continues.
    if (offset >= _windowStart && offset <= _arrivedEnd) return;  // already here
    // A new transfer from the offset: everything after it arrives at once.
    _windowStart = offset;
    _arrivedEnd = size();
    _finished = !_endMarkedLate;
  }
  notifyReached();
}

}  // namespace Tulk
