// The pixel size of an encoded image, read from its header alone: nothing is
// decoded, so a cache file of any size is measured in microseconds.
//
// Formats: PNG, JPEG (baseline, progressive, lossless: the first frame
// header), GIF (the logical screen), WebP (lossy, lossless, extended) and BMP.
// Bytes of another format, and headers cut short before the size, give 0 by
// 0; so does a size with a zero side.
//
// Thread safety: a pure function.
#ifndef TULK_CORE_LINUX_IMAGE_HEADER_H_
#define TULK_CORE_LINUX_IMAGE_HEADER_H_

#include <cstddef>

namespace Tulk {

class ImageHeader {
 public:
  // True when the bytes start with a known image header; width and height
  // are written in every case (0 and 0 when false).
  static bool pixelSize(char const* bytes, std::size_t length,
                        unsigned long& width, unsigned long& height);

 private:
  static bool png(unsigned char const* b, std::size_t n, unsigned long& w,
                  unsigned long& h);
  static bool jpeg(unsigned char const* b, std::size_t n, unsigned long& w,
                   unsigned long& h);
  static bool gif(unsigned char const* b, std::size_t n, unsigned long& w,
                  unsigned long& h);
  static bool webp(unsigned char const* b, std::size_t n, unsigned long& w,
                   unsigned long& h);
  static bool bmp(unsigned char const* b, std::size_t n, unsigned long& w,
                  unsigned long& h);
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_IMAGE_HEADER_H_
