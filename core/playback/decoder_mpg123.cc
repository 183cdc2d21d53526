#include "core/playback/decoder_mpg123.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>

#include <mpg123.h>

namespace Tulk {

namespace {

std::once_flag libraryInitialised;

// The samples a layer III decoder lags behind the encoder's input; the
// encoder's delay and padding are counted without it.
const long long kDecoderDelay = 529;
const int kNoDeferredStatus = -1;

}  // namespace

DecoderMpg123::DecoderMpg123(int sampleFormat)
    : _handle(nullptr),
      _bytesPerFrame(sampleFormat == 0 ? 4 : kBytesPerFrame),
      _trimKnown(false),
      _startTrim(0),
      _pendingStart(0),
      _holdBack(0),
      _lookAhead(0),
      _skip(0),
      _sought(false),
      _indexSet(false),
      _landingWanted(false),
      _landingKnown(false),
      _landing{0, 0, 0, 0},
      _deferredStatus(kNoDeferredStatus) {
  std::call_once(libraryInitialised, [] { mpg123_init(); });
  _handle = mpg123_new(nullptr, nullptr);
  // A seek buffer and fuzzy seeks (the stream arrives from the network, so
  // exact seeks would need all of it); no notes on standard error. The
  // gapless trim is done here, see the header.
  mpg123_param(_handle, MPG123_FLAGS, MPG123_SEEKBUFFER | MPG123_FUZZY | MPG123_QUIET, 0);
  mpg123_param(_handle, MPG123_INDEX_SIZE, -1, 0);
  mpg123_param(_handle, MPG123_FORCE_RATE, kSampleRate, 0);
  mpg123_format_none(_handle);
  if (sampleFormat == 1) {
    mpg123_format(_handle, kSampleRate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
  } else if (sampleFormat == 0) {
    mpg123_format(_handle, kSampleRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  mpg123_open_feed(_handle);
}

DecoderMpg123::~DecoderMpg123() {
  mpg123_close(_handle);
  mpg123_delete(_handle);
}

void DecoderMpg123::learnTrim() {
  if (_trimKnown) return;
  _trimKnown = true;
  long delay = -1;
  long padding = -1;
  double unused = 0;
  if (mpg123_getstate(_handle, MPG123_ENC_DELAY, &delay, &unused) != MPG123_OK) delay = -1;
  if (mpg123_getstate(_handle, MPG123_ENC_PADDING, &padding, &unused) != MPG123_OK) padding = -1;
  // Without the encoder's information nothing is known to cut.
  if (delay < 0 || padding < 0) return;
  mpg123_frameinfo info;
  double scale = 1.0;
  if (mpg123_info(_handle, &info) == MPG123_OK && info.rate > 0)
    scale = static_cast<double>(kSampleRate) / static_cast<double>(info.rate);
  _startTrim = static_cast<long long>((delay + kDecoderDelay) * scale);
  long long const endTrim =
      static_cast<long long>(std::max(0L, padding - static_cast<long>(kDecoderDelay)) * scale);
  _holdBack = static_cast<std::size_t>(endTrim) * static_cast<std::size_t>(_bytesPerFrame);
  if (!_sought) _skip = static_cast<std::size_t>(_startTrim) * static_cast<std::size_t>(_bytesPerFrame);
}

std::size_t DecoderMpg123::handOut(char const* fresh, std::size_t freshCount, char* out,
                                   std::size_t room) {
  std::size_t const pending = pendingBytes();
  std::size_t const total = pending + freshCount;
  std::size_t n = total > _holdBack ? std::min(total - _holdBack, room) : 0;
  // Whole frames only, so the output stays aligned.
  n -= n % static_cast<std::size_t>(_bytesPerFrame);
  std::size_t const fromPending = std::min(n, pending);
  std::size_t const fromFresh = n - fromPending;
  if (fromPending > 0) {
    std::memcpy(out, _pending.data() + _pendingStart, fromPending);
    _pendingStart += fromPending;
  }
  if (fromFresh > 0) std::memcpy(out + fromPending, fresh, fromFresh);
  if (_pendingStart == _pending.size()) {
    _pending.clear();
    _pendingStart = 0;
  }
  if (freshCount > fromFresh) {
    if (_pendingStart > 0) {
      _pending.erase(_pending.begin(), _pending.begin() + static_cast<long>(_pendingStart));
      _pendingStart = 0;
    }
    _pending.insert(_pending.end(), fresh + fromFresh, fresh + freshCount);
  }
  return n;
}

void DecoderMpg123::noteLanding(std::size_t produced) {
  _landingWanted = false;
  mpg123_frameinfo info;
  int const perFrame = mpg123_spf(_handle);
  off_t const unread = mpg123_tell(_handle);
  off_t const frameOffset = mpg123_framepos(_handle);
  if (perFrame <= 0 || unread < 0 || frameOffset < 0 || mpg123_info(_handle, &info) != MPG123_OK ||
      info.rate <= 0)
    return;
  // The frame's output is still in libmpg123's buffer, which it counts as
  // not yet read: its first sample is where libmpg123 says it stands, and
  // the frame just decoded holds the sample before next, both counted as
  // libmpg123 counts them from where it believes the seek put it.
  long long const firstOutput = static_cast<long long>(unread);
  long long const next = firstOutput + static_cast<long long>(produced / _bytesPerFrame);
  double const samplesPerFrame =
      static_cast<double>(perFrame) * kSampleRate / static_cast<double>(info.rate);
  _landing.firstSample = firstOutput - _startTrim;
  _landing.frameOffset = static_cast<long long>(frameOffset);
  _landing.frameNumber =
      static_cast<long long>(std::floor(static_cast<double>(next - 1) / samplesPerFrame));
  _landing.samplesPerFrame = samplesPerFrame;
  _landingKnown = true;
}

bool DecoderMpg123::seekLanding(SeekLanding* landing) const {
  if (!_landingKnown) return false;
  *landing = _landing;
  return true;
}

int DecoderMpg123::read(char* out, std::size_t size, std::size_t* produced) {
  *produced = 0;
  if (_deferredStatus != kNoDeferredStatus) {
    int const status = _deferredStatus;
    _deferredStatus = kNoDeferredStatus;
    return status;
  }
  std::size_t const room = size - size % static_cast<std::size_t>(_bytesPerFrame);
  std::size_t written = handOut(nullptr, 0, out, room);
  int result = MPG123_OK;
  // Once the area is full, frames are decoded ahead until more than the
  // look-ahead is pending beyond the held-back end (at least one frame, so
  // that the status tells whether libmpg123 needs input).
  while (written < room || pendingBytes() <= _holdBack + _lookAhead) {
    off_t frame = 0;
    unsigned char* audio = nullptr;
    std::size_t got = 0;
    result = mpg123_decode_frame(_handle, &frame, &audio, &got);
    if (result == MPG123_NEW_FORMAT) learnTrim();
    if (result != MPG123_OK) break;
    if (got == 0) continue;
    if (_landingWanted) noteLanding(got);
    std::size_t const dropped = std::min(_skip, got);
    _skip -= dropped;
    written += handOut(reinterpret_cast<char const*>(audio) + dropped, got - dropped,
                       out + written, room - written);
  }
  *produced = written;
  switch (result) {
    case MPG123_OK:
      return kOutputProduced;
    case MPG123_NEED_MORE:
      return kNeedMore;
    case MPG123_DONE:
      return kEndOfStream;
    default:
      // The caller drops a read's output on an error: report it next time.
      if (written == 0) return kError;
      _deferredStatus = kError;
      return kOutputProduced;
  }
}

int DecoderMpg123::feed(char const* bytes, std::size_t count) {
  return mpg123_feed(_handle, reinterpret_cast<unsigned char const*>(bytes), count);
}

void DecoderMpg123::setFrameOffsets(std::vector<long long> const& offsets) {
  if (offsets.size() <= _frameOffsets.size()) return;
  _frameOffsets = offsets;
  _indexSet = false;
}

long long DecoderMpg123::seek(float seconds, long long fallbackOffset) {
  // Single precision and truncation, so that a position maps to the same
  // sample wherever it is computed.
  float target = 44100.0f * seconds;
  long long const targetSample = static_cast<long long>(target);
  if (!_indexSet && !_frameOffsets.empty()) {
    // Frame offsets found in the bytes so far make the seek exact where
    // they reach; libmpg123 extends the index itself as it decodes.
    std::vector<off_t> index(_frameOffsets.begin(), _frameOffsets.end());
    _indexSet = mpg123_set_index(_handle, index.data(), 1, index.size()) == MPG123_OK;
  }
  // Before the first frame has been read, a seek to the start means
  // decoding from the start, which still cuts the encoder's delay.
  _sought = targetSample != 0 || _trimKnown;
  _skip = 0;
  _pending.clear();
  _pendingStart = 0;
  _deferredStatus = kNoDeferredStatus;
  _landingWanted = false;
  _landingKnown = false;
  // libmpg123 counts the samples of the stream as decoded, the encoder's
  // delay included.
  off_t const streamSample = static_cast<off_t>(targetSample + _startTrim);
  off_t inputOffset = 0;
  off_t result = mpg123_feedseek(_handle, streamSample, SEEK_SET, &inputOffset);
  if (result < 0) return fallbackOffset;
  _landingWanted = targetSample != 0;
  if (targetSample == 0 || result == 0) {
    // The start of the song is the first audio frame, not byte 0: feeding
    // the tag frames again would play them as a frame of noise.
    return inputOffset > 0 ? inputOffset : fallbackOffset;
  }
  std::cout << "seek position: " << static_cast<double>(seconds) << " seconds "
            << static_cast<long long>(inputOffset) << " bytes" << std::endl;
  return inputOffset;
}

}  // namespace Tulk
