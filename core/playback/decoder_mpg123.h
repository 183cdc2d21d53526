// The MP3 decoder: libmpg123 in feed mode, gapless, resampled to 44,100 Hz,
// producing the engine's stereo float PCM.
//
// Thread safety: none (see IDecoder); constructing decoders on several
// threads at once is safe.
#ifndef TULK_CORE_PLAYBACK_DECODER_MPG123_H_
#define TULK_CORE_PLAYBACK_DECODER_MPG123_H_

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

 private:
  mpg123_handle_struct* _handle;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_DECODER_MPG123_H_
