// The MP3 decoder: libmpg123 in feed mode, resampled to 44,100 Hz, producing
// the engine's stereo float PCM, gapless.
//
// The encoder's delay and padding (from the stream's first frame) are cut
// here rather than by libmpg123: libmpg123 finds the end by counting frames
// from the start, a count that a seek by estimate gets wrong. The start is
// cut while decoding from the beginning; the end by always holding back as
// many samples as the padding lasts, which the end of the stream leaves
// unread. A seek lands on the exact sample where the frame offsets handed
// in cover it, else where libmpg123's estimate puts it; seekLanding tells
// where that is as libmpg123 counts, for the caller to number truly.
//
// Frames are decoded one at a time in libmpg123's own buffer and copied
// once, straight into the caller's area; only the held-back tail (and what
// did not fit the area) is kept aside.
//
// Thread safety: none (see IDecoder); constructing decoders on several
// threads at once is safe.
#ifndef TULK_CORE_PLAYBACK_DECODER_MPG123_H_
#define TULK_CORE_PLAYBACK_DECODER_MPG123_H_

#include <vector>

#include "core/playback/i_decoder.h"

struct mpg123_handle_struct;

namespace Tulk {

class DecoderMpg123 : public IDecoder {
 public:
  // sampleFormat is the output's answer to "which samples do you take":
  // 1 for 32-bit float (the engine's format), 0 for signed 16-bit.
  explicit DecoderMpg123(int sampleFormat = 1);
  ~DecoderMpg123() override;

  DecoderMpg123(DecoderMpg123 const&) = delete;
  DecoderMpg123& operator=(DecoderMpg123 const&) = delete;

  int read(char* out, std::size_t size, std::size_t* produced) override;
  int feed(char const* bytes, std::size_t count) override;
  long long seek(float seconds, long long fallbackOffset) override;
  void afterSeek() override {}
  void setFrameOffsets(std::vector<long long> const& offsets) override;
  void setLookAhead(std::size_t bytes) override { _lookAhead = bytes; }
  bool seekLanding(SeekLanding* landing) const override;

 private:
  // Takes the encoder's delay and padding once the stream's first frame
  // has been read.
  void learnTrim();
  // Notes where the first output after a seek lies, from the frame just
  // decoded; produced is the byte count of that output.
  void noteLanding(std::size_t produced);
  // Copies to out, at most room bytes in whole frames, the pending bytes
  // followed by the fresh ones, short of the held-back end; the fresh
  // bytes not handed out become pending. Returns the bytes copied.
  std::size_t handOut(char const* fresh, std::size_t freshCount, char* out, std::size_t room);
  std::size_t pendingBytes() const { return _pending.size() - _pendingStart; }

  mpg123_handle_struct* _handle;
  int _bytesPerFrame;
  bool _trimKnown;
  // Samples of the stream's start that are the encoder's delay.
  long long _startTrim;
  // Bytes decoded but not handed out: the tail held back as possible
  // padding, and what did not fit the caller's area.
  std::vector<char> _pending;
  std::size_t _pendingStart;
  std::size_t _holdBack;
  std::size_t _lookAhead;
  // Decoded bytes still to drop at the start of the stream.
  std::size_t _skip;
  bool _sought;
  std::vector<long long> _frameOffsets;
  bool _indexSet;
  // The output after a seek away from the start: wanted until its first
  // bytes come, then known.
  bool _landingWanted;
  bool _landingKnown;
  SeekLanding _landing;
  // An error that came after output had been handed out in the same read,
  // reported by the next read so the caller keeps that output.
  int _deferredStatus;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_DECODER_MPG123_H_
