#include "core/playback/decoder_mpg123.h"

#include <cstdio>
#include <iostream>
#include <mutex>

#include <mpg123.h>

namespace Tulk {

namespace {

std::once_flag libraryInitialised;

}  // namespace

DecoderMpg123::DecoderMpg123(int sampleFormat) : _handle(nullptr) {
  std::call_once(libraryInitialised, [] { mpg123_init(); });
  _handle = mpg123_new(nullptr, nullptr);
  // Replace the flag word: gapless trimming, a seek buffer, fuzzy seeks (the
  // stream arrives from the network, so exact seeks would need all of it).
  mpg123_param(_handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_SEEKBUFFER | MPG123_FUZZY,
               0);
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

int DecoderMpg123::read(char* out, std::size_t size, std::size_t* produced) {
  *produced = 0;
  int result = mpg123_read(_handle, reinterpret_cast<unsigned char*>(out), size, produced);
  switch (result) {
    case MPG123_OK:
      return kOutputProduced;
    case MPG123_NEED_MORE:
      return kNeedMore;
    case MPG123_DONE:
      return kEndOfStream;
    default:
      return kError;
  }
}

int DecoderMpg123::feed(char const* bytes, std::size_t count) {
  return mpg123_feed(_handle, reinterpret_cast<unsigned char const*>(bytes), count);
}

long long DecoderMpg123::seek(float seconds, long long fallbackOffset) {
  // Single precision and truncation, so that a position maps to the same
  // sample wherever it is computed.
  float target = 44100.0f * seconds;
  off_t targetSample = static_cast<off_t>(static_cast<long long>(target));
  off_t inputOffset = 0;
  off_t result = mpg123_feedseek(_handle, targetSample, SEEK_SET, &inputOffset);
  if (result < 0) return fallbackOffset;
  if (result == 0) {
    // The start of the song is the first audio frame, not byte 0: feeding
    // the tag frames again would play them as a frame of noise and spoil
    // the gapless trim.
    return inputOffset > 0 ? inputOffset : fallbackOffset;
  }
  std::cout << "seek position: " << static_cast<double>(seconds) << " seconds "
            << static_cast<long long>(inputOffset) << " bytes" << std::endl;
  return inputOffset;
}

}  // namespace Tulk
