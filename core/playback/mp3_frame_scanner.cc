/*
 * Works out each frame's place in an MPEG layer III stream from the length given by the header
 * before it. The arithmetic rests on one header parser, which refuses headers without a usable
 * bitrate or sample rate, so the later divisions never meet a zero. The walk passes through tag,
 * information frame and audio frames in that order and keeps its stage in flags, so a scan that
 * ran short resumes at the stored position with the next piece.
 */
#include "core/playback/mp3_frame_scanner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tulk {

namespace {

const std::size_t kTagHeader = 10;

struct FrameHeader {
  bool mpeg1;
  int bitrate;  // kbit/s
  int rate;     // Hz
  int padding;
  bool mono;
};

// On false, *header may be partly written, so its fields count only after true.
bool readHeader(unsigned char const* h, FrameHeader* header) {
  static const int kBitrates[2][16] = {
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
  static const int kRates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return false;
  int const version = (h[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  int const layer = (h[1] >> 1) & 3;    // 1: layer III
  int const bitrateIndex = h[2] >> 4;
  int const rateIndex = (h[2] >> 2) & 3;
  if (version == 1 || layer != 1 || rateIndex == 3) return false;
  header->mpeg1 = version == 3;
  header->bitrate = kBitrates[header->mpeg1 ? 0 : 1][bitrateIndex];
  // Index 0 (free format) and index 15 (not allowed) both hold 0 in the table; neither gives a
  // length to walk by.
  if (header->bitrate == 0) return false;
  header->rate = kRates[version][rateIndex];
  header->padding = (h[2] >> 1) & 1;
  header->mono = (h[3] >> 6) == 3;
  return true;
}

// Bytes per frame without padding, as a fraction: a constant-bitrate
// encoder pads frames so that they average exactly this.
double meanFrameLength(FrameHeader const& header) {
  return (header.mpeg1 ? 144000.0 : 72000.0) * header.bitrate / header.rate;
}

unsigned long bigEndian32(unsigned char const* p) {
  return static_cast<unsigned long>(p[0]) << 24 | static_cast<unsigned long>(p[1]) << 16 |
         static_cast<unsigned long>(p[2]) << 8 | static_cast<unsigned long>(p[3]);
}

}  // namespace

const std::size_t Mp3FrameScanner::kLookAhead;

Mp3FrameScanner::Mp3FrameScanner()
    : _position(0),
      _tagChecked(false),
      _infoChecked(false),
      _stopped(false),
      _keepOffsets(true),
      _constantBitrate(false),
      _count(0),
      _totalFrames(-1),
      _constantFrameBytes(0) {}

Mp3FrameScanner Mp3FrameScanner::fromFrameAt(long long offset) {
  Mp3FrameScanner scanner;
  scanner._position = offset;
  scanner._tagChecked = true;
  scanner._infoChecked = true;
  scanner._keepOffsets = false;
  return scanner;
}

std::size_t Mp3FrameScanner::frameLength(unsigned char const* h, std::size_t* sideInfo) {
  FrameHeader header;
  if (!readHeader(h, &header)) return 0;
  if (sideInfo) {
    *sideInfo = header.mpeg1 ? (header.mono ? 17 : 32) : (header.mono ? 9 : 17);
  }
  // The integer division drops the fraction: MPEG-1 at 128 kbit/s and 44,100 Hz gives 18,432,000 /
  // 44,100 = 417, or 418 with padding, while the mean is about 417.96.
  return static_cast<std::size_t>((header.mpeg1 ? 144000 : 72000) * header.bitrate / header.rate +
                                  header.padding);
}

long long Mp3FrameScanner::frameIndexAt(long long offset) const {
  if (_frames.empty()) return -1;
  if (offset <= _frames.back()) {
    auto found = std::lower_bound(_frames.begin(), _frames.end(), offset);
    if (found == _frames.end() || *found != offset) return -1;
    return static_cast<long long>(found - _frames.begin());
  }
  if (_constantFrameBytes <= 0) return -1;
  // With a mean of 417.96, an offset 4,180 bytes past the first audio frame gives 10.001, so frame
  // 10, about 0.4 bytes from its computed place.
  double const frames = static_cast<double>(offset - _frames.front()) / _constantFrameBytes;
  long long const index = std::llround(frames);
  // A frame starts within a padding byte of where the mean length puts it.
  if (std::fabs(frames - static_cast<double>(index)) * _constantFrameBytes > 1.5) return -1;
  return index;
}

void Mp3FrameScanner::scan(char const* bytes, std::size_t count) {
  unsigned char const* const data = reinterpret_cast<unsigned char const*>(bytes);
  std::size_t at = 0;
  while (!_stopped && at < count) {
    std::size_t const left = count - at;
    unsigned char const* const h = data + at;
    if (!_tagChecked) {
      if (left < kTagHeader) return;
      _tagChecked = true;
      if (std::memcmp(h, "ID3", 3) == 0) {
        // Each byte carries seven bits: 0, 0, 2, 1 make 2 * 128 + 1 = 257, and the tag's own
        // header brings the step to 267 bytes.
        std::size_t size = static_cast<std::size_t>((h[6] & 0x7f) << 21 | (h[7] & 0x7f) << 14 |
                                                    (h[8] & 0x7f) << 7 | (h[9] & 0x7f));
        size += kTagHeader;
        if (h[5] & 0x10) size += kTagHeader;  // a footer
        _position += static_cast<long long>(size);
        // This may pass count, which ends the loop; _position then tells where the next piece has
        // to begin.
        at += size;
      }
      continue;
    }
    if (left < 4) return;
    std::size_t sideInfo = 0;
    std::size_t const length = frameLength(h, &sideInfo);
    if (length == 0) {
      _stopped = true;
      return;
    }
    if (!_infoChecked) {
      // Returning before the flag is set lets the same frame be tried again with a longer piece.
      if (left < 4 + sideInfo + 12) return;
      _infoChecked = true;
      unsigned char const* const tag = h + 4 + sideInfo;
      bool const constant = std::memcmp(tag, "Info", 4) == 0;
      if (constant || std::memcmp(tag, "Xing", 4) == 0) {
        // The lowest flag bit says that a frame count follows; without it _totalFrames stays -1.
        if (bigEndian32(tag + 4) & 1) _totalFrames = static_cast<long long>(bigEndian32(tag + 8));
        _constantBitrate = constant;
        // Stepped over without being counted, so that number 0 is the first audio frame.
        _position += static_cast<long long>(length);
        at += length;
        continue;
      }
    }
    if (_count == 0 && _constantBitrate) {
      FrameHeader header;
      if (readHeader(h, &header)) _constantFrameBytes = meanFrameLength(header);
    }
    // A scan made by fromFrameAt keeps no offsets, so frameIndexAt answers -1 for it.
    if (_keepOffsets) _frames.push_back(_position);
    ++_count;
    _position += static_cast<long long>(length);
    at += length;
  }
}

}  // namespace Tulk
