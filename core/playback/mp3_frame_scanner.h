// Finds where the audio frames of an MP3 stream begin by walking its frame
// headers from the start: past an ID3v2 tag, past the first frame when it
// is the encoder's information frame ("Xing"/"Info"), then from one frame
// header to the next by the frames' lengths. The offsets are numbered the
// way libmpg123 numbers frames, so they serve as its seek index.
//
// The caller hands over the bytes from position() on, as many as it has;
// the scan reads every header they hold and moves position() past each
// frame (also beyond the bytes given). A piece too short for the next
// header is left for a longer one. The walk stops for good at the first
// place where a frame header should be and is not.
//
// Thread safety: none; one owner at a time.
#ifndef TULK_CORE_PLAYBACK_MP3_FRAME_SCANNER_H_
#define TULK_CORE_PLAYBACK_MP3_FRAME_SCANNER_H_

#include <cstddef>
#include <vector>

namespace Tulk {

class Mp3FrameScanner {
 public:
  Mp3FrameScanner();

  // bytes are the stream's bytes from offset position() on.
  void scan(char const* bytes, std::size_t count);
  // The most bytes a header needs to be read: a shorter piece from
  // position() that does not end the stream must be made longer.
  static const std::size_t kLookAhead = 4 + 32 + 4;

  // The stream offset the scan needs next.
  long long position() const { return _position; }
  // Offsets of the audio frames found so far, the first audio frame first.
  std::vector<long long> const& frameOffsets() const { return _frames; }
  bool stopped() const { return _stopped; }

  // The length in bytes of the MPEG layer III frame whose header starts at
  // header (4 bytes), and its side information size; 0 when the four bytes
  // are no such header.
  static std::size_t frameLength(unsigned char const* header, std::size_t* sideInfo);

 private:

  long long _position;
  bool _tagChecked;
  bool _infoChecked;
  bool _stopped;
  std::vector<long long> _frames;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_MP3_FRAME_SCANNER_H_
