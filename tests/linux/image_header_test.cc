/*
 * Builds the opening bytes of PNG, JPEG, GIF, WebP and BMP files by hand and checks the width and
 * height read from them. Small helpers write numbers in either byte order and are joined with +
 * into headers; images() lists these with their expected sizes. The same list serves twice, once
 * whole and once cut at each shorter length. A header that is broken or incomplete must give false
 * and 0 by 0, never half a size.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/linux/image_header.h"

namespace Tulk {
namespace {

typedef std::vector<unsigned char> Bytes;

// Takes the left side by value and appends to that copy, so chains such as a + b + c leave the
// named parts unchanged.
Bytes operator+(Bytes a, Bytes const& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes text(std::string const& s) { return Bytes(s.begin(), s.end()); }
Bytes be16(unsigned v) { return {Bytes::value_type(v >> 8), Bytes::value_type(v)}; }
Bytes le16(unsigned v) { return {Bytes::value_type(v), Bytes::value_type(v >> 8)}; }
// High half first: 70000 is 0x11170 and becomes 00 01 11 70. The casts in be16() and le16() keep
// only the low 8 bits of each part.
Bytes be32(unsigned v) { return be16(v >> 16) + be16(v & 0xffff); }
Bytes le32(unsigned v) { return le16(v & 0xffff) + le16(v >> 16); }
Bytes le24(unsigned v) { return le16(v & 0xffff) + Bytes{Bytes::value_type(v >> 16)}; }

// Each header ends right after its size fields, so that every shorter prefix
// of it is a header cut short before the size.
Bytes png(unsigned w, unsigned h) {
  // 13 is the length of the IHDR data. Width starts at byte 16 and height at byte 20, so the
  // header is 24 bytes long.
  return Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'} + be32(13) +
         text("IHDR") + be32(w) + be32(h);
}

Bytes jpeg(unsigned char frameMarker, unsigned w, unsigned h) {
  // A segment's length counts its own two bytes: 2 + 4 + 10 = 16 here, and 2 + 3 = 5 for the
  // comment below. A reader has to jump by these lengths to find the frame.
  Bytes const app0 = Bytes{0xff, 0xe0} + be16(16) + text("JFIF") +
                     Bytes{0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  Bytes const comment = Bytes{0xff, 0xfe} + be16(5) + text("abc");
  // A Huffman table segment: its marker C4 lies in the frame range but is
  // not a frame header.
  Bytes const huffman = Bytes{0xff, 0xc4} + be16(4) + Bytes{0xc0, 0xff};
  Bytes const restartFill = Bytes{0xff, 0xff};  // fill bytes before a marker
  // The second fill byte also serves as the FF of the frame marker. JPEG stores the height before
  // the width.
  return Bytes{0xff, 0xd8} + app0 + comment + huffman + restartFill +
         Bytes{frameMarker} + be16(17) + Bytes{8} + be16(h) + be16(w);
}

Bytes gif(char version, unsigned w, unsigned h) {
  return text(std::string("GIF8") + version + "a") + le16(w) + le16(h);
}

Bytes riff(std::string const& chunk, Bytes const& data) {
  // The RIFF size counts what follows it: 4 for "WEBP", 8 for the chunk's name and length, 10 for
  // its data.
  return text("RIFF") + le32(4 + 8 + 10) + text("WEBP") + text(chunk) +
         le32(10) + data;
}

Bytes webpLossy(unsigned w, unsigned h) {
  return riff("VP8 ", Bytes{0x30, 0x01, 0x00, 0x9d, 0x01, 0x2a} + le16(w) + le16(h));
}

Bytes webpLossless(unsigned w, unsigned h) {
  // Two 14-bit fields, each holding the side less one. For 16384 by 1 they are 16383 and 0, giving
  // FF 3F 00 00; 16384 is the largest side that fits.
  return riff("VP8L", Bytes{0x2f} + le32((w - 1) | ((h - 1) << 14)));
}

Bytes webpExtended(unsigned w, unsigned h) {
  // Here too the sides are stored less one, in 24 bits: 1920 becomes 1919, written 7F 07 00.
  return riff("VP8X", Bytes{0x10, 0, 0, 0} + le24(w - 1) + le24(h - 1));
}

Bytes bmp(int w, int h) {
  // A negative height marks rows stored from the top down. -24 is written as E8 FF FF FF, so the
  // reader must take it as signed and report 24.
  return text("BM") + le32(1000) + le32(0) + le32(54) + le32(40) +
         le32(unsigned(w)) + le32(unsigned(h));
}

Bytes bmpCore(unsigned w, unsigned h) {
  // The older 12-byte header has 16-bit sides; its length field, 12 instead of 40, is what tells
  // the two apart.
  return text("BM") + le32(1000) + le32(0) + le32(26) + le32(12) + le16(w) +
         le16(h);
}

struct Sized {
  char const* name;
  Bytes bytes;
  unsigned long width;
  unsigned long height;
};

std::vector<Sized> images() {
  return {
      {"png", png(640, 480), 640, 480},
      {"png, large", png(70000, 3), 70000, 3},
      {"jpeg baseline", jpeg(0xc0, 300, 200), 300, 200},
      {"jpeg progressive", jpeg(0xc2, 1, 65535), 1, 65535},
      {"gif87a", gif('7', 16, 9), 16, 9},
      {"gif89a", gif('9', 500, 500), 500, 500},
      {"webp lossy", webpLossy(123, 45), 123, 45},
      {"webp lossless", webpLossless(16384, 1), 16384, 1},
      {"webp extended", webpExtended(1920, 1080), 1920, 1080},
      {"bmp", bmp(32, 24), 32, 24},
      {"bmp top-down", bmp(32, -24), 32, 24},
      {"bmp core header", bmpCore(8, 4), 8, 4},
  };
}

Sized measure(Bytes const& bytes) {
  // Starting from 99 shows whether the outputs were written at all: a failed read that left them
  // alone would break the check that false goes with a width of 0.
  Sized result = {"", {}, 99, 99};
  bool const found = ImageHeader::pixelSize(
      reinterpret_cast<char const*>(bytes.data()), bytes.size(), result.width,
      result.height);
  EXPECT_EQ(found, result.width != 0);
  return result;
}

TEST(ImageHeader, ReadsTheSizeOfEachFormatFromItsHeader) {
  for (Sized const& image : images()) {
    SCOPED_TRACE(image.name);
    Sized const got = measure(image.bytes);
    EXPECT_EQ(got.width, image.width);
    EXPECT_EQ(got.height, image.height);
    // Whatever follows the header (the image data) does not matter.
    Sized const withData = measure(image.bytes + Bytes(4096, 0xab));
    EXPECT_EQ(withData.width, image.width);
    EXPECT_EQ(withData.height, image.height);
  }
}

TEST(ImageHeader, EveryHeaderCutShortGivesZeroByZero) {
  for (Sized const& image : images()) {
    for (std::size_t length = 0; length < image.bytes.size(); ++length) {
      SCOPED_TRACE(std::string(image.name) + " cut to " + std::to_string(length));
      // Copies the prefix into a vector of its own, so a read past the cut leaves the buffer
      // instead of quietly finding the real bytes.
      Sized const got =
          measure(Bytes(image.bytes.begin(), image.bytes.begin() + length));
      EXPECT_EQ(got.width, 0u);
      EXPECT_EQ(got.height, 0u);
    }
  }
}

TEST(ImageHeader, BytesThatAreNoImageGiveZeroByZero) {
  Bytes pngOtherChunk = png(10, 10);
  // Byte 12 follows the 8-byte signature and the 4-byte length, so this turns "IHDR" into "XHDR".
  pngOtherChunk[12] = 'X';
  // One side of zero makes both results zero. A negative BMP width is refused, although a negative
  // height is valid.
  Bytes const cases[] = {
      {},
      text("hello, world: this is plain text and no picture at all"),
      text("ID3\x04") + Bytes(64, 0),                      // an MP3 file
      text("RIFF") + le32(100) + text("WAVEfmt ") + Bytes(20, 0),
      text("GIF88a") + le16(10) + le16(10),                // no such version
      pngOtherChunk,                                       // IHDR missing
      Bytes{0xff, 0xd8, 0xff, 0xda, 0x00, 0x04, 1, 2} + Bytes(32, 0),  // data before a frame
      Bytes{0xff, 0xd8, 0xff, 0xd9},                       // ends at once
      Bytes{0xff, 0xd8, 0x00, 0x00} + Bytes(32, 0),        // no marker
      Bytes{0xff, 0xd8, 0xff, 0xe0, 0x00, 0x01} + Bytes(32, 0),  // bad length
      png(0, 10),                                          // a side of zero
      jpeg(0xc0, 300, 0),  // height left to a later DNL segment: unknown
      gif('9', 10, 0),
      bmp(0, 10),
      bmp(-5, 10),
  };
  for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(i);
    Sized const got = measure(cases[i]);
    EXPECT_EQ(got.width, 0u);
    EXPECT_EQ(got.height, 0u);
  }
}

TEST(ImageHeader, NoBytesAtAllGiveZeroByZero) {
  // Set to 7 so that the zeros below must have been written by the call, even though it returns
  // false.
  unsigned long width = 7;
  unsigned long height = 7;
  EXPECT_FALSE(ImageHeader::pixelSize(nullptr, 0, width, height));
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(height, 0u);
}

}  // namespace
}  // namespace Tulk
