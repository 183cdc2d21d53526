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
  // Once a read has filled its area, how many bytes it may decode on and
  // keep for the following reads (0 at first): lets the caller go on
  // decoding while the place for the output is full.
  virtual void setLookAhead(std::size_t) {}
  // The stream offsets of its audio frames, the first audio frame first, as
  // far as they are known: a seek to a place they cover lands on the exact
  // sample; beyond them the decoder places it as well as it can.
  virtual void setFrameOffsets(std::vector<long long> const&) {}

  // Where the output after a seek starts, as far as the decoder can tell:
  // the song's sample (at the engine's rate) that it takes its first output
  // to be, and a frame it has decoded since, by stream offset and by its
  // number as the decoder counts frames. A seek placed by estimate
  // miscounts the frames; knowing the true number of that frame gives the
  // true sample of the first output:
  //   firstSample + (true number - frameNumber) x samplesPerFrame.
  struct SeekLanding {
    long long firstSample;
    long long frameOffset;
    long long frameNumber;
    double samplesPerFrame;  // at the engine's rate
  };
  // False until the first output after a seek away from the start.
  virtual bool seekLanding(SeekLanding*) const { return false; }
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_I_DECODER_H_
