#include "core/linux/image_header.h"

#include <cstdint>
#include <cstring>

namespace Tulk {

namespace {

uint32_t bigEndian16(unsigned char const* p) { return (p[0] << 8) | p[1]; }

uint32_t bigEndian32(unsigned char const* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) |
         (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t littleEndian16(unsigned char const* p) { return p[0] | (p[1] << 8); }

uint32_t littleEndian24(unsigned char const* p) {
  return p[0] | (p[1] << 8) | (uint32_t(p[2]) << 16);
}

uint32_t littleEndian32(unsigned char const* p) {
  return littleEndian24(p) | (uint32_t(p[3]) << 24);
}

bool startsWith(unsigned char const* b, std::size_t n, char const* magic,
                std::size_t magicLength) {
  return n >= magicLength && std::memcmp(b, magic, magicLength) == 0;
}

}  // namespace

bool ImageHeader::pixelSize(char const* bytes, std::size_t length,
                            unsigned long& width, unsigned long& height) {
  width = 0;
  height = 0;
  if (!bytes) return false;
  unsigned char const* b = reinterpret_cast<unsigned char const*>(bytes);
  unsigned long w = 0;
  unsigned long h = 0;
  bool const found = png(b, length, w, h) || jpeg(b, length, w, h) ||
                     gif(b, length, w, h) || webp(b, length, w, h) ||
                     bmp(b, length, w, h);
  // A side of 0 is no picture; callers treat 0 by 0 as "not an image".
  if (!found || w == 0 || h == 0) return false;
  width = w;
  height = h;
  return true;
}

bool ImageHeader::png(unsigned char const* b, std::size_t n, unsigned long& w,
                      unsigned long& h) {
  // Signature, then the IHDR chunk: length, type, width, height.
  if (!startsWith(b, n, "\x89PNG\r\n\x1a\n", 8) || n < 24) return false;
  if (std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  w = bigEndian32(b + 16);
  h = bigEndian32(b + 20);
  return true;
}

bool ImageHeader::jpeg(unsigned char const* b, std::size_t n, unsigned long& w,
                       unsigned long& h) {
  if (!startsWith(b, n, "\xff\xd8", 2)) return false;
  std::size_t pos = 2;
  // Walk the marker segments up to the first frame header.
  for (;;) {
    if (pos >= n || b[pos] != 0xff) return false;
    while (pos < n && b[pos] == 0xff) ++pos;  // fill bytes
    if (pos >= n) return false;
    unsigned char const marker = b[pos++];
    bool const standalone =
        marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7);
    if (standalone) continue;
    // Image data or its end before any frame header: no size to be had.
    if (marker == 0xd9 || marker == 0xda) return false;
    if (pos + 2 > n) return false;
    std::size_t const segment = bigEndian16(b + pos);
    if (segment < 2) return false;
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    bool const frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 &&
                       marker != 0xc8 && marker != 0xcc;
    if (frame) {
      // Length (2), precision (1), height (2), width (2).
      if (pos + 7 > n) return false;
      h = bigEndian16(b + pos + 3);
      w = bigEndian16(b + pos + 5);
      return true;
    }
    pos += segment;
  }
}

bool ImageHeader::gif(unsigned char const* b, std::size_t n, unsigned long& w,
                      unsigned long& h) {
  if (!startsWith(b, n, "GIF87a", 6) && !startsWith(b, n, "GIF89a", 6)) {
    return false;
  }
  if (n < 10) return false;
  w = littleEndian16(b + 6);
  h = littleEndian16(b + 8);
  return true;
}

bool ImageHeader::webp(unsigned char const* b, std::size_t n, unsigned long& w,
                       unsigned long& h) {
  if (n < 20 || !startsWith(b, n, "RIFF", 4) ||
      std::memcmp(b + 8, "WEBP", 4) != 0) {
    return false;
  }
  unsigned char const* chunk = b + 12;
  unsigned char const* data = b + 20;
  std::size_t const available = n - 20;
  if (std::memcmp(chunk, "VP8 ", 4) == 0) {
    // Lossy: frame tag (3), start code 9D 01 2A, 14-bit width and height.
    if (available < 10 || std::memcmp(data + 3, "\x9d\x01\x2a", 3) != 0) {
      return false;
    }
    w = littleEndian16(data + 6) & 0x3fff;
    h = littleEndian16(data + 8) & 0x3fff;
    return true;
  }
  if (std::memcmp(chunk, "VP8L", 4) == 0) {
    // Lossless: signature 2F, then width - 1 and height - 1 in 14 bits each.
    if (available < 5 || data[0] != 0x2f) return false;
    uint32_t const bits = littleEndian32(data + 1);
    w = (bits & 0x3fff) + 1;
    h = ((bits >> 14) & 0x3fff) + 1;
    return true;
  }
  if (std::memcmp(chunk, "VP8X", 4) == 0) {
    // Extended: flags (4), canvas width - 1 and height - 1 in 24 bits each.
    if (available < 10) return false;
    w = littleEndian24(data + 4) + 1;
    h = littleEndian24(data + 7) + 1;
    return true;
  }
  return false;
}

bool ImageHeader::bmp(unsigned char const* b, std::size_t n, unsigned long& w,
                      unsigned long& h) {
  if (!startsWith(b, n, "BM", 2) || n < 18) return false;
  uint32_t const infoSize = littleEndian32(b + 14);
  if (infoSize == 12) {
    // The old core header: 16-bit unsigned sides.
    if (n < 22) return false;
    w = littleEndian16(b + 18);
    h = littleEndian16(b + 20);
    return true;
  }
  if (infoSize < 16 || n < 26) return false;
  int32_t const signedWidth = int32_t(littleEndian32(b + 18));
  int32_t const signedHeight = int32_t(littleEndian32(b + 22));
  // A negative height marks rows stored top-down; the size is the same.
  if (signedWidth <= 0 || signedHeight == 0 || signedHeight == INT32_MIN) {
    return false;
  }
  w = static_cast<unsigned long>(signedWidth);
  h = static_cast<unsigned long>(signedHeight < 0 ? -signedHeight : signedHeight);
  return true;
}

}  // namespace Tulk
