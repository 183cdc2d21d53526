// Finds where the audio frames of an MP3 stream begin by walking its frame
// headers from the start: past an ID3v2 tag, past the first frame when it
// is the encoder's information frame ("Xing"/"Info"), then from one frame
// header to the next by the frames' lengths. The offsets are numbered the
// way libmpg123 numbers frames, so they serve as its seek index. The
// information frame also gives the stream's frame count, and tells a
// constant bitrate, where a frame's number follows from its offset.
//
// A scan may also start at a frame in the middle of the stream (no tag or
// information frame there): walked to the end of the stream, it counts the
// frames from that one on, which with the stream's frame count numbers it.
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
  // A scan from the frame header at offset on; it counts frames but does
  // not keep their offsets.
  static Mp3FrameScanner fromFrameAt(long long offset);

  // bytes are the stream's bytes from offset position() on.
  void scan(char const* bytes, std::size_t count);
  // The most bytes a header needs to be read: a shorter piece from
  // position() that does not end the stream must be made longer.
  static const std::size_t kLookAhead = 4 + 32 + 12;

  // The stream offset the scan needs next.
  long long position() const { return _position; }
  // Offsets of the audio frames found so far, the first audio frame first.
  std::vector<long long> const& frameOffsets() const { return _frames; }
  bool stopped() const { return _stopped; }
  // Audio frames walked so far.
  long long frameCount() const { return _count; }
  // The stream's audio frames as its information frame counts them; -1
  // when it has none or has not been read.
  long long totalFrames() const { return _totalFrames; }
  // The number of the audio frame whose header is at offset, when the scan
  // knows it: among the frames found, or anywhere in a stream whose
  // information frame marks a constant bitrate; -1 otherwise.
  long long frameIndexAt(long long offset) const;

  // The length in bytes of the MPEG layer III frame whose header starts at
  // header (4 bytes), and its side information size; 0 when the four bytes
  // are no such header.
  static std::size_t frameLength(unsigned char const* header, std::size_t* sideInfo);

 private:

  long long _position;
  bool _tagChecked;
  bool _infoChecked;
  bool _stopped;
  bool _keepOffsets;
  bool _constantBitrate;  // the information frame says so
  long long _count;
  long long _totalFrames;
  // The mean length of a frame of a constant-bitrate stream (its frames
  // differ by a padding byte), 0 for other streams.
  double _constantFrameBytes;
  std::vector<long long> _frames;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_MP3_FRAME_SCANNER_H_
