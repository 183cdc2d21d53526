#include "core/playback/mp3_frame_scanner.h"

#include <cstring>

namespace Tulk {

namespace {

const std::size_t kTagHeader = 10;

}  // namespace

const std::size_t Mp3FrameScanner::kLookAhead;

Mp3FrameScanner::Mp3FrameScanner()
    : _position(0), _tagChecked(false), _infoChecked(false), _stopped(false) {}

std::size_t Mp3FrameScanner::frameLength(unsigned char const* h, std::size_t* sideInfo) {
  static const int kBitrates[2][16] = {
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
  static const int kRates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return 0;
  int const version = (h[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  int const layer = (h[1] >> 1) & 3;    // 1: layer III
  int const bitrateIndex = h[2] >> 4;
  int const rateIndex = (h[2] >> 2) & 3;
  if (version == 1 || layer != 1 || rateIndex == 3) return 0;
  bool const mpeg1 = version == 3;
  int const bitrate = kBitrates[mpeg1 ? 0 : 1][bitrateIndex];
  if (bitrate == 0) return 0;
  int const rate = kRates[version][rateIndex];
  int const padding = (h[2] >> 1) & 1;
  bool const mono = (h[3] >> 6) == 3;
  if (sideInfo) *sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return static_cast<std::size_t>((mpeg1 ? 144000 : 72000) * bitrate / rate + padding);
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
        std::size_t size = static_cast<std::size_t>((h[6] & 0x7f) << 21 | (h[7] & 0x7f) << 14 |
                                                    (h[8] & 0x7f) << 7 | (h[9] & 0x7f));
        size += kTagHeader;
        if (h[5] & 0x10) size += kTagHeader;  // a footer
        _position += static_cast<long long>(size);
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
      if (left < 4 + sideInfo + 4) return;
      _infoChecked = true;
      unsigned char const* const tag = h + 4 + sideInfo;
      if (std::memcmp(tag, "Xing", 4) == 0 || std::memcmp(tag, "Info", 4) == 0) {
        _position += static_cast<long long>(length);
        at += length;
        continue;
      }
    }
    _frames.push_back(_position);
    _position += static_cast<long long>(length);
    at += length;
  }
}

}  // namespace Tulk
