#include "core/playback/playback_item.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include <boost/weak_ptr.hpp>

#include "core/base/default_executor.h"
#include "core/base/log_stream.h"
#include "core/playback/decoder_mpg123.h"
#include "core/playback/playback_settings.h"

namespace Tulk {

namespace {

// Compressed bytes fed to the decoder per step; each step is followed by a
// read into the free ring space, so the ring is topped up in small steps.
const int kFeedStep = 256;
// A pull hands the executor more decoding only once this share of the ring
// is free, so that the render thread posts a task every few pulls, not at
// every one, and each pass decodes a large step ahead.
const int kRefillDivisor = 4;
// A pass that filled the ring first looks for room this long: a consumer
// pulling faster than real time (or one that waited for the ring to fill)
// takes from it within microseconds.
const std::chrono::microseconds kRoomSpin(50);
// Then it sleeps until a pull has made room, for at most this long, before
// it ends. An audio callback at its own pace frees a refill step only every
// quarter of the ring: the pass ends, and the pull that frees the step
// posts the next one.
const std::chrono::microseconds kRoomSleep(2000);
// Decode errors in a row with no output that a drain tolerates (the
// decoder's new-format notice is one) before it gives the song up.
const int kDrainErrorLimit = 8;
// An ID3v1 tag closes a stream with this many bytes.
const long long kId3v1Bytes = 128;

// The time word: the number of the seek that set the time last (high
// half) and the seconds' float bits (low half).
uint32_t seekNumberOf(uint64_t word) { return static_cast<uint32_t>(word >> 32); }

uint64_t timeWord(uint32_t seekNumber, float seconds) {
  uint32_t bits;
  std::memcpy(&bits, &seconds, sizeof bits);
  return (static_cast<uint64_t>(seekNumber) << 32) | bits;
}

float secondsOf(uint64_t word) {
  uint32_t const bits = static_cast<uint32_t>(word);
  float seconds;
  std::memcpy(&seconds, &bits, sizeof seconds);
  return seconds;
}

// Adds seconds to the time unless a seek has set it since the caller read
// seekNumber: sound taken before a seek must not move the seek's time on.
void addSeconds(std::atomic<uint64_t>* time, uint32_t seekNumber, float seconds) {
  uint64_t word = time->load(std::memory_order_acquire);
  while (seekNumberOf(word) == seekNumber &&
         !time->compare_exchange_weak(word, timeWord(seekNumber, secondsOf(word) + seconds),
                                      std::memory_order_acq_rel)) {
  }
}

// Sets the time for a new seek.
void setSeconds(std::atomic<uint64_t>* time, float seconds) {
  uint64_t word = time->load(std::memory_order_acquire);
  while (!time->compare_exchange_weak(word, timeWord(seekNumberOf(word) + 1, seconds),
                                      std::memory_order_acq_rel)) {
  }
}

}  // namespace

int PlaybackItem::bufferSizeForMillisecs(unsigned millisecs) {
  if (millisecs == 0) millisecs = 1000;
  float bytes = static_cast<float>(millisecs) / 1000.0f * static_cast<float>(kBytesPerSecond);
  int size = static_cast<int>(bytes);
  // A ring of whole frames: otherwise a frame would straddle its end.
  size -= size % kBytesPerFrame;
  return size < kBytesPerFrame ? kBytesPerFrame : size;
}

int PlaybackItem::bufferSize() {
  static const int size = bufferSizeForMillisecs(playbackSettings().bufferSizeMillisecs);
  return size;
}

boost::shared_ptr<PlaybackItem> PlaybackItem::create(boost::shared_ptr<IPlaybackData> const& data) {
  boost::shared_ptr<PlaybackItem> item(new PlaybackItem(data));
  item->waitForData();
  return item;
}

PlaybackItem::PlaybackItem(boost::shared_ptr<IPlaybackData> const& data)
    : _readOffset(0),
      _moreDataExpected(true),
      _decoder(new DecoderMpg123()),
      _written(0),
      _finished(!data),
      _data(data),
      _landingPending(false),
      _seekSeconds(0.0f),
      _stop(false),
      _done(false),
      _region{nullptr, 0},
      _decodedAhead(false),
      _discardUpTo(0),
      _processQueued(false),
      _waitingFor(-1),
      _seeksPending(0),
      _currentTime(timeWord(0, 0.0f)) {
  sampleRingBufferInit(&_buffer, bufferSize());
}

PlaybackItem::~PlaybackItem() {
  _delegate.reset();
  _data.reset();
  sampleRingBufferRelease(&_buffer);
  _decoder.reset();
}

void PlaybackItem::setDelegate(boost::shared_ptr<PlaybackItemDelegate> const& delegate) {
  _delegate = delegate;
}

bool PlaybackItem::isDownloadFinished() const { return !_data || _data->isFinished(); }

void PlaybackItem::postProcessData() {
  // A pass asleep on the full ring goes on decoding.
  if (_roomSignal.signal()) return;
  // One queued pass sees everything that happened before it starts. A
  // pull that finds one queued only reads the flag: the render thread polls
  // fast while it waits for the ring to fill.
  if (_processQueued.load(std::memory_order_acquire)) return;
  if (_processQueued.exchange(true, std::memory_order_acq_rel)) return;
  boost::shared_ptr<PlaybackItem> self = shared_from_this();
  _executor.addTask([self] { self->processData(); });
}

void PlaybackItem::waitForData() {
  if (!_data) return;
  int64_t offset = _readOffset;
  if (_waitingFor.exchange(offset, std::memory_order_acq_rel) == offset) return;
  // The waiter stays in the data's list until the offset arrives, which for
  // a stalled stream may be never: it must keep neither the item nor the
  // data alive, or both would leak (the data would even hold itself).
  boost::weak_ptr<PlaybackItem> weakSelf = shared_from_this();
  boost::weak_ptr<IPlaybackData> weakData = _data;
  _data->whenReached(static_cast<int>(offset), [weakSelf, weakData, offset] {
    boost::shared_ptr<PlaybackItem> self = weakSelf.lock();
    boost::shared_ptr<IPlaybackData> data = weakData.lock();
    if (!self || !data) return;
    int64_t expected = offset;
    self->_waitingFor.compare_exchange_strong(expected, -1, std::memory_order_acq_rel);
    if (data->hasFailed() || data->isFinished()) {
      self->_moreDataExpected.store(false, std::memory_order_release);
    }
    self->postProcessData();
  });
}

void PlaybackItem::drain() {
  int errors = 0;
  for (;;) {
    SampleRingSpan region = sampleRingBufferWriteRegion(&_buffer);
    if (!region.data) return;  // the next pull brings us back
    size_t produced = 0;
    int status = _decoder->read(region.data, static_cast<size_t>(region.length), &produced);
    commitPcm(static_cast<int>(produced));
    if (produced > 0) {
      errors = 0;
      continue;
    }
    if (status == IDecoder::kError && ++errors < kDrainErrorLimit) continue;
    // Whoever sees the end must find the seek's time placed: the
    // correction is queued before the end is published.
    if (_landingPending) placeLanding();
    _finished.store(true, std::memory_order_release);
    return;
  }
}

void PlaybackItem::processData() {
  _processQueued.store(false, std::memory_order_release);
  if (!_data) return;
  decodePass();
  if (_landingPending) placeLanding();
}

void PlaybackItem::decodePass() {
  _stop = false;

  int total = _data->totalSize();
  if (total != 0 && _readOffset >= total) {
    drain();
    return;
  }

  // A new pass has not decoded ahead (see takeRegion).
  _decodedAhead = false;
  for (;;) {
    int offset = static_cast<int>(_readOffset);
    if (_data->availableFrom(offset) <= 0) {
      if (_moreDataExpected.load(std::memory_order_acquire)) break;
      drain();
      return;
    }
    if (!takeRegion()) break;
    _done = false;
    bool readerCalled = false;
    _data->access(offset, [this, &readerCalled](char const* bytes, int count) {
      if (count <= 0) return;
      readerCalled = true;
      feedSpan(bytes, count);
    });
    if (!readerCalled) {
      // The data claims bytes it does not hand out; waiting again would
      // spin for ever, so take what was decoded as the whole song.
      Base::LogStream() << "no data at offset " << offset;
      _moreDataExpected.store(false, std::memory_order_release);
      drain();
      return;
    }
    if (_done) break;
    // A pass may decode on for long while the consumer keeps pace: the
    // shown time must not wait for its end.
    if (_landingPending) placeLanding();
  }

  if (_finished.load(std::memory_order_acquire)) return;
  if (_stop) {
    // The tail of the song has been fed: the decoder may still hold output.
    drain();
    return;
  }
  SampleRingSpan region = sampleRingBufferWriteRegion(&_buffer);
  if (region.data) waitForData();
  // A full ring waits for the next pull, which posts another pass.
}

bool PlaybackItem::takeRegion() {
  _region = sampleRingBufferWriteRegion(&_buffer);
  if (!_region.data && _decodedAhead && !waitForRoom()) return false;
  _decodedAhead = !_region.data;
  _decoder->setLookAhead(
      _decodedAhead ? static_cast<std::size_t>(_buffer._capacity / kRefillDivisor) : 0);
  return true;
}

bool PlaybackItem::waitForRoom() {
  auto const spinEnd = std::chrono::steady_clock::now() + kRoomSpin;
  do {
    // A seek queued behind this pass would drop what it decodes.
    if (_seeksPending.load(std::memory_order_acquire) > 0) return false;
    std::this_thread::yield();
    _region = sampleRingBufferWriteRegion(&_buffer);
    if (_region.data) return true;
  } while (std::chrono::steady_clock::now() < spinEnd);

  // A pull that makes room, or a seek, signals after its change: armed
  // first, the check below or the signal sees it.
  _roomSignal.arm();
  _region = sampleRingBufferWriteRegion(&_buffer);
  if (_region.data || _seeksPending.load(std::memory_order_acquire) > 0) {
    _roomSignal.disarm();
  } else {
    _roomSignal.sleep(kRoomSleep);
  }
  if (_seeksPending.load(std::memory_order_acquire) > 0) return false;
  _region = sampleRingBufferWriteRegion(&_buffer);
  return _region.data != nullptr;
}

void PlaybackItem::commitPcm(int count) {
  if (count <= 0) return;
  sampleRingBufferCommitWrite(&_buffer, count);
  _written += count;
}

void PlaybackItem::feedSpan(char const* bytes, int count) {
  if (_readOffset == 0) _decoder->setTotalLength(_data->totalSize());
  _stop = false;
  if (count >= kFeedStep) {
    _finished.store(false, std::memory_order_release);
  } else if (_moreDataExpected.load(std::memory_order_acquire)) {
    _done = true;  // feed this short span, then wait for more
  } else {
    _stop = true;  // the tail of the song
  }

  size_t produced = 0;
  int status = IDecoder::kNeedMore;
  if (!_stop) {
    status = _decoder->read(_region.data, static_cast<size_t>(_region.length), &produced);
  }
  for (;;) {
    while (status == IDecoder::kNeedMore && count > 0) {
      if (produced > 0) {
        commitPcm(static_cast<int>(produced));
        produced = 0;
        _region = sampleRingBufferWriteRegion(&_buffer);
      }
      int n = count < kFeedStep ? count : kFeedStep;
      _decoder->feed(bytes, static_cast<size_t>(n));
      _readOffset += n;
      bytes += n;
      count -= n;
      status = _decoder->read(_region.data, static_cast<size_t>(_region.length), &produced);
    }
    if (status != IDecoder::kOutputProduced || count == 0) break;
    // The ring is full and part of the span is still to be fed. As the pass
    // does, decode ahead once, then wait for room, here: the read may run on
    // the download's executor, and every new read is a hand-off to it.
    commitPcm(static_cast<int>(produced));
    produced = 0;
    // The first sound after a seek may be heard before this read ends: the
    // shown time must not wait for it.
    if (_landingPending) placeLanding();
    if (!takeRegion()) {
      _done = true;  // the consumer is at its own pace, or a seek waits
      break;
    }
    status = _decoder->read(_region.data, static_cast<size_t>(_region.length), &produced);
  }

  switch (status) {
    case IDecoder::kOutputProduced:
    case IDecoder::kNeedMore:
      commitPcm(static_cast<int>(produced));
      break;
    case IDecoder::kEndOfStream:
      // Keep the last output: it is the end of the song.
      commitPcm(static_cast<int>(produced));
      _finished.store(true, std::memory_order_release);
      break;
    default:
      _done = true;
      break;
  }
  if (_finished.load(std::memory_order_acquire) || _stop) _done = true;
}

bool PlaybackItem::isReadyToPlay() const {
  if (!_data) return false;
  int const fill = sampleRingBufferFill(&_buffer);
  return fill > _buffer._capacity - kBytesPerFrame || (fill > 0 && isFinished());
}

int PlaybackItem::getUncompressedDataInto(char* out, int size) {
  if (!_data || !out || size <= 0) return 0;

  // Read before the drop below: a seek's time is set after its mark.
  uint32_t const seekNumber = seekNumberOf(_currentTime.load(std::memory_order_acquire));
  int64_t const discardUpTo = _discardUpTo.load(std::memory_order_acquire);
  if (discardUpTo != _pull.discardSeen) {
    // A seek came: what was decoded before it is never heard.
    _pull.discardSeen = discardUpTo;
    if (discardUpTo > _pull.consumed) {
      sampleRingBufferCommitRead(&_buffer, static_cast<int>(discardUpTo - _pull.consumed));
      _pull.consumed = discardUpTo;
    }
    _pull.buffering = true;
  }
  int fill = sampleRingBufferFill(&_buffer);
  if (fill == 0) {
    _pull.buffering = true;
    postProcessData();
    return 0;
  }
  if (_pull.buffering) {
    bool full = fill > _buffer._capacity - kBytesPerFrame;
    // Once the whole song is decoded nothing more will come: play what
    // there is, however short.
    if (!full && !_finished.load(std::memory_order_acquire)) {
      postProcessData();
      return 0;
    }
    _pull.buffering = false;
  }

  int copied = 0;
  while (copied < size) {
    SampleRingSpan span = sampleRingBufferReadRegion(&_buffer, size - copied);
    if (!span.data) break;
    // Bytes that arrived after a seek (seen through the fill) come after
    // its mark: leave them, and the drop, to the next pull.
    if (_discardUpTo.load(std::memory_order_acquire) != _pull.discardSeen) break;
    int n = span.length;
    std::memcpy(out + copied, span.data, static_cast<size_t>(n));
    // A seek applied during the copy: the span is old sound, which the
    // next pull drops with the rest.
    if (_discardUpTo.load(std::memory_order_acquire) != _pull.discardSeen) break;
    sampleRingBufferCommitRead(&_buffer, n);
    _pull.consumed += n;
    addSeconds(&_currentTime, seekNumber, static_cast<float>(n) / static_cast<float>(kBytesPerSecond));
    copied += n;
  }
  int const refillStep = std::max(_buffer._capacity / kRefillDivisor, kBytesPerFrame);
  if (_buffer._capacity - sampleRingBufferFill(&_buffer) >= refillStep) postProcessData();
  return copied;
}

void PlaybackItem::setCurrentTime(float seconds, float ratio) {
  if (!_data || _data->totalSize() == 0) return;
  boost::shared_ptr<PlaybackItem> self = shared_from_this();
  // Until the seek has run, a finished item must not look finished: the
  // render thread would end the song it is about to replay.
  _seeksPending.fetch_add(1, std::memory_order_acq_rel);
  // A pass asleep on the full ring ends, so the seek runs at once.
  _roomSignal.signal();
  _executor.addTask([self, seconds, ratio] {
    self->seekTo(seconds, ratio);
    self->_seeksPending.fetch_sub(1, std::memory_order_acq_rel);
  });
}

void PlaybackItem::scanFrames(Mp3FrameScanner* scanner) {
  while (!scanner->stopped()) {
    long long const at = scanner->position();
    int const available = _data->availableFrom(static_cast<int>(at));
    if (available <= 0) break;
    std::string piece;
    _data->access(static_cast<int>(at), [scanner, &piece](char const* bytes, int count) {
      if (count <= 0) return;
      if (static_cast<std::size_t>(count) < Mp3FrameScanner::kLookAhead) {
        piece.assign(bytes, static_cast<std::size_t>(count));
        return;
      }
      scanner->scan(bytes, static_cast<std::size_t>(count));
    });
    if (!piece.empty()) {
      // A header across the end of one part: join the start of the next.
      long long const next = at + static_cast<long long>(piece.size());
      if (_data->availableFrom(static_cast<int>(next)) > 0) {
        _data->access(static_cast<int>(next), [&piece](char const* bytes, int count) {
          if (count > 0)
            piece.append(bytes, std::min(static_cast<std::size_t>(count),
                                         Mp3FrameScanner::kLookAhead));
        });
      }
      scanner->scan(piece.data(), piece.size());
    }
    if (scanner->position() == at) break;  // more bytes are needed
  }
}

bool PlaybackItem::walkedToTheEnd(Mp3FrameScanner const& walk) {
  long long const total = _data->totalSize();
  long long const at = walk.position();
  if (total <= 0) return false;
  if (at >= total) return true;
  if (!walk.stopped() || total - at != kId3v1Bytes) return false;
  bool tag = false;
  _data->access(static_cast<int>(at), [&tag](char const* bytes, int count) {
    tag = count >= 3 && std::memcmp(bytes, "TAG", 3) == 0;
  });
  return tag;
}

void PlaybackItem::placeLanding() {
  IDecoder::SeekLanding landing;
  if (!_decoder->seekLanding(&landing)) return;
  long long number = _frameScanner.frameIndexAt(landing.frameOffset);
  if (number < 0) {
    // Count the frames from the landing to the end of the stream, once all
    // of it has arrived (reading ahead earlier would start later parts of
    // the download before their time). A download may hold its last byte
    // a moment before it says it has finished: the bytes decide.
    long long const total = _frameScanner.totalFrames();
    if (total < 0) {
      _landingPending = false;  // nothing can number the frame
      return;
    }
    int const from = static_cast<int>(landing.frameOffset);
    int const size = _data->totalSize();
    bool const restArrived = size > 0 && from + _data->availableFrom(from) >= size;
    if (!restArrived && !_data->isFinished()) return;
    Mp3FrameScanner walk = Mp3FrameScanner::fromFrameAt(landing.frameOffset);
    scanFrames(&walk);
    _landingPending = false;
    if (!walkedToTheEnd(walk)) return;  // the stream breaks off: leave the time
    number = total - walk.frameCount();
  }
  _landingPending = false;
  double const firstSample = static_cast<double>(landing.firstSample) +
                             static_cast<double>(number - landing.frameNumber) *
                                 landing.samplesPerFrame;
  float const correction =
      static_cast<float>(firstSample / kSampleRate - static_cast<double>(_seekSeconds));
  if (std::fabs(correction) * kSampleRate < 0.5f) return;
  // After the seek's own setting of the time, which was posted before.
  boost::shared_ptr<PlaybackItem> self = shared_from_this();
  Base::MainExecutor::instance().addTask(
      [self, correction] {
        addSeconds(&self->_currentTime, seekNumberOf(self->_currentTime.load(std::memory_order_acquire)),
                   correction);
      });
}

void PlaybackItem::seekTo(float seconds, float ratio) {
  _finished.store(false, std::memory_order_release);
  scanFrames(&_frameScanner);
  _decoder->setFrameOffsets(_frameScanner.frameOffsets());
  _seekSeconds = seconds;
  _landingPending = seconds > 0.0f;
  float fallback = static_cast<float>(_data->totalSize()) * ratio;
  long long offset =
      _decoder->seek(seconds, static_cast<long long>(static_cast<unsigned long long>(fallback)));
  _readOffset = static_cast<int>(offset);
  _decoder->afterSeek();
  _data->seek(static_cast<int>(_readOffset));
  // A restarted transfer drops the callbacks registered on the old one.
  _waitingFor.store(-1, std::memory_order_release);
  // A seek may restart a finished transfer: expect its bytes again.
  _moreDataExpected.store(!_data->isFinished() && !_data->hasFailed(), std::memory_order_release);
  // Drop every byte decoded so far, at the next pull (a pull may be taking
  // from the ring at this moment).
  _discardUpTo.store(_written, std::memory_order_release);
  postProcessData();
  boost::shared_ptr<PlaybackItem> self = shared_from_this();
  Base::MainExecutor::instance().addTask(
      [self, seconds] { setSeconds(&self->_currentTime, seconds); });
}

}  // namespace Tulk
