// A decoder of one song's compressed stream into the engine's PCM:
// interleaved stereo frames of two 32-bit floats, 44,100 frames a second.
//
// Thread safety: none. A decoder is used by one playback item, only from
// that item's serial executor.
#ifndef TULK_CORE_PLAYBACK_I_DECODER_H_
#define TULK_CORE_PLAYBACK_I_DECODER_H_

#include <cstddef>
#include <vector>

namespace Tulk {

// The engine's PCM format.
const int kSampleRate = 44100;
const int kChannels = 2;
const int kBytesPerFrame = 8;
const int kBytesPerSecond = kSampleRate * kBytesPerFrame;  // 352,800

class IDecoder {
 public:
  // Results of read.
  enum Status {
    kOutputProduced = 0,  // the output area was filled
    kNeedMore = 1,        // feed more input
    kEndOfStream = 2,
    kError = 3,           // also a new-format notice; the next read goes on
  };

  virtual ~IDecoder() {}

  // Decodes into out (at most size bytes; out may be null with size 0) and
  // stores the bytes written in produced.
  virtual int read(char* out, std::size_t size, std::size_t* produced) = 0;
  // Appends compressed bytes to the decoder's input.
  virtual int feed(char const* bytes, std::size_t count) = 0;
  // Prepares decoding from the position; returns the byte offset of the
  // compressed stream from which to feed next, or fallbackOffset when the
  // decoder cannot tell.
  virtual long long seek(float seconds, long long fallbackOffset) = 0;
  virtual void afterSeek() = 0;
  virtual void setTotalLength(long long) {}
  // The stream offsets of its audio frames, the first audio frame first, as
  // far as they are known: a seek to a place they cover lands on the exact
  // sample; beyond them the decoder places it as well as it can.
  virtual void setFrameOffsets(std::vector<long long> const&) {}
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_I_DECODER_H_
