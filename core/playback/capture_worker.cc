/*
 * Runs one thread that pulls fixed-size cycles of PCM from the controller and records them as the
 * options ask. play and stop only flip a flag that run reads before each pull; one mutex guards
 * that flag, the counts and the samples, and is released during the pull. The WAV header is
 * written first with zero sizes, to reserve its place, and again at destruction with the real
 * ones, once the thread can no longer write to the file.
 */
#include "core/playback/capture_worker.h"

#include <chrono>
#include <cstring>

#include "core/base/log_stream.h"
#include "core/playback/i_decoder.h"
#include "core/playback/playback_controller.h"

namespace Tulk {

namespace {

// 512 frames of 8 bytes: 4096 bytes, or 1024 floats, per pull.
const int kCycleBytes = CaptureWorker::kFramesPerCycle * kBytesPerFrame;

void putLittleEndian(unsigned char* at, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

CaptureWorker::CaptureWorker(Mode mode, std::string const& wavPath, bool keepSamples)
    : _mode(mode),
      _keepSamples(keepSamples),
      _playing(false),
      _quit(false),
      _destroyed(std::make_shared<std::atomic<bool>>(false)),
      _volume(1.0f),
      _soundCycles(0),
      _wav(nullptr),
      _wavDataBytes(0) {
  if (!wavPath.empty()) {
    _wav = std::fopen(wavPath.c_str(), "wb");
    if (_wav) {
      writeWavHeader(0);
    } else {
      Base::LogStream() << "cannot write " << wavPath;
    }
  }
  // Started last, since run reads the members set above.
  _thread = std::thread([this] { run(); });
}

CaptureWorker::~CaptureWorker() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // Set under the lock, so that run cannot test the flag and then miss the wake-up before it
    // waits.
    _quit = true;
  }
  *_destroyed = true;
  _wake.notify_all();
  if (_thread.get_id() == std::this_thread::get_id()) {
    _thread.detach();  // released from inside its own pull
  } else {
    _thread.join();
  }
  if (_wav) {
    writeWavHeader(_wavDataBytes);
    std::fclose(_wav);
  }
}

void CaptureWorker::writeWavHeader(unsigned dataBytes) {
  unsigned char header[44];
  std::memcpy(header, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples, so one cycle
  // gives 4132.
  putLittleEndian(header + 4, 36 + dataBytes, 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  putLittleEndian(header + 16, 16, 4);
  putLittleEndian(header + 20, 3, 2);  // IEEE float
  putLittleEndian(header + 22, kChannels, 2);
  putLittleEndian(header + 24, kSampleRate, 4);
  putLittleEndian(header + 28, kBytesPerSecond, 4);
  putLittleEndian(header + 32, kBytesPerFrame, 2);
  putLittleEndian(header + 34, 32, 2);
  std::memcpy(header + 36, "data", 4);
  putLittleEndian(header + 40, dataBytes, 4);
  std::fseek(_wav, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, _wav);
  std::fseek(_wav, 0, SEEK_END);
}

void CaptureWorker::play() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _playing = true;
  }
  _wake.notify_all();
}

void CaptureWorker::stop() {
  std::lock_guard<std::mutex> lock(_mutex);
  // No wake-up: run sees the flag before its next pull, and a pull already under way is still
  // recorded.
  _playing = false;
}

void CaptureWorker::setVolume(float volume) {
  std::lock_guard<std::mutex> lock(_mutex);
  _volume = volume;
}

bool CaptureWorker::isPlaying() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _playing;
}

float CaptureWorker::volume() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _volume;
}

std::vector<float> CaptureWorker::samples() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _samples;
}

std::vector<int> CaptureWorker::cycleResults() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _cycleResults;
}

size_t CaptureWorker::soundCycles() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _soundCycles;
}

void CaptureWorker::run() {
  // 512 frames at 44,100 a second last 11,609,977 ns, about 11.6 ms.
  const std::chrono::nanoseconds period(1000000000LL * kFramesPerCycle / kSampleRate);
  std::vector<float> cycle(kCycleBytes / sizeof(float));
  std::chrono::steady_clock::time_point due = std::chrono::steady_clock::now();
  bool wasPlaying = false;
  std::shared_ptr<std::atomic<bool>> destroyed = _destroyed;

  std::unique_lock<std::mutex> lock(_mutex);
  while (!_quit) {
    if (!_playing) {
      wasPlaying = false;
      // May wake for no reason; the loop tests both flags again.
      _wake.wait(lock);
      continue;
    }
    // Pacing restarts after a pause; an old due time would bring a burst of pulls to catch up.
    if (!wasPlaying) due = std::chrono::steady_clock::now();
    wasPlaying = true;
    // Unlocked for the pull, which may call stop on this thread and would otherwise deadlock on
    // the mutex.
    lock.unlock();

    boost::shared_ptr<PlaybackController> source = controller();
    char* bytes = reinterpret_cast<char*>(cycle.data());
    int delivered = source ? source->getUncompressedDataInto(bytes, kCycleBytes) : 0;
    if (delivered < 0) delivered = 0;
    // A short cycle is the end of a song: play it, padded, rather than
    // dropping it as silence.
    if (delivered > 0 && delivered < kCycleBytes) {
      std::memset(bytes + delivered, 0, static_cast<size_t>(kCycleBytes - delivered));
    }
    // The last reference to the controller may go here, and with it this
    // worker (its destructor then runs on this thread and detaches it).
    source.reset();
    if (*destroyed) return;

    lock.lock();
    _cycleResults.push_back(delivered);
    if (delivered > 0) {
      ++_soundCycles;
      if (_keepSamples) _samples.insert(_samples.end(), cycle.begin(), cycle.end());
      if (_wav) {
        std::fwrite(bytes, 1, kCycleBytes, _wav);
        _wavDataBytes += kCycleBytes;
      }
    }
    if (_mode == kRealTime) {
      // Counted from the last due time, not from now, so a late pull shortens the next wait and
      // the pace does not drift.
      due += period;
      _wake.wait_until(lock, due, [this] { return _quit; });
    } else if (delivered == 0) {
      // Nothing to take yet: let the decoder run.
      _wake.wait_for(lock, std::chrono::microseconds(200), [this] { return _quit; });
    }
  }
}

}  // namespace Tulk
