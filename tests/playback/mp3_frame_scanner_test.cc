// Numbering the frames of a stream: from its start, by the mean frame length
// of a constant-bitrate stream, and by counting back from its end.
#include <string>

#include <gtest/gtest.h>

#include "core/playback/mp3_frame_scanner.h"
#include "tests/playback/test_media.h"

namespace Tulk {
namespace {

using TestMedia::Clip;

struct StreamCase {
  char const* name;
  Clip const& (*clip)();
  bool constantBitrate;
};

void PrintTo(StreamCase const& streamCase, std::ostream* out) { *out << streamCase.name; }

class Mp3FrameScannerTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Mp3FrameScannerTest, EveryFrameIsNumberedAlikeFromTheStartTheMeanAndTheEnd) {
  std::string const& bytes = GetParam().clip().bytes;

  // The whole stream in pieces of odd sizes, as a download hands it over.
  Mp3FrameScanner whole;
  size_t const pieces[] = {7, 45, 1000, 333, 65536};
  int next = 0;
  while (whole.position() < static_cast<long long>(bytes.size()) && !whole.stopped()) {
    size_t const at = static_cast<size_t>(whole.position());
    size_t const count = std::min(pieces[next++ % 5], bytes.size() - at);
    long long const before = whole.position();
    whole.scan(bytes.data() + at, count);
    if (whole.position() == before && count == bytes.size() - at) break;
  }
  std::vector<long long> const& frames = whole.frameOffsets();
  ASSERT_GT(frames.size(), 1000u);
  EXPECT_EQ(whole.totalFrames(), static_cast<long long>(frames.size()))
      << "the information frame counts the audio frames";
  EXPECT_EQ(static_cast<long long>(frames.size()), whole.frameCount());

  // Only the first 50 frames read: later frames are known by their offset
  // only in a constant-bitrate stream.
  Mp3FrameScanner start;
  start.scan(bytes.data(), static_cast<size_t>(frames[50]));
  ASSERT_EQ(50u, start.frameOffsets().size());
  EXPECT_EQ(whole.totalFrames(), start.totalFrames());
  int misnumbered = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    long long const expected = i < 50 || GetParam().constantBitrate ? static_cast<long long>(i) : -1;
    if (start.frameIndexAt(frames[i]) != expected) ++misnumbered;
  }
  EXPECT_EQ(0, misnumbered);
  // An offset inside a frame is no frame's.
  EXPECT_EQ(-1, start.frameIndexAt(frames[10] + 100));
  EXPECT_EQ(-1, start.frameIndexAt(frames[frames.size() / 2] + 300));

  // Walked from a frame in the middle to the end, the count gives its number.
  for (size_t i : {static_cast<size_t>(1), frames.size() / 3, frames.size() - 1}) {
    Mp3FrameScanner walk = Mp3FrameScanner::fromFrameAt(frames[i]);
    walk.scan(bytes.data() + frames[i], bytes.size() - static_cast<size_t>(frames[i]));
    EXPECT_GE(walk.position(), static_cast<long long>(bytes.size()));
    EXPECT_EQ(static_cast<long long>(i), whole.totalFrames() - walk.frameCount()) << "frame " << i;
    EXPECT_TRUE(walk.frameOffsets().empty()) << "a walk keeps no offsets";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bitrates, Mp3FrameScannerTest,
    ::testing::Values(StreamCase{"constant", &TestMedia::longSweep, true},
                      StreamCase{"variable", &TestMedia::vbrSweep, false}),
    [](::testing::TestParamInfo<StreamCase> const& info) { return std::string(info.param.name); });

TEST(Mp3FrameScannerWithoutInformationTest, NothingBeyondTheFramesReadIsNumbered) {
  // The constant-bitrate stream with its information frame cut out.
  std::string bytes = TestMedia::longSweep().bytes;
  Mp3FrameScanner whole;
  whole.scan(bytes.data(), bytes.size());
  std::vector<long long> const& frames = whole.frameOffsets();
  ASSERT_GT(frames.size(), 100u);
  Mp3FrameScanner findInfo;
  findInfo.scan(bytes.data(), 10);  // past the tag, if there is one
  long long const info = findInfo.position();
  long long const shift = frames[0] - info;
  bytes.erase(static_cast<size_t>(info), static_cast<size_t>(shift));

  Mp3FrameScanner start;
  start.scan(bytes.data(), static_cast<size_t>(frames[50] - shift));
  ASSERT_EQ(50u, start.frameOffsets().size());
  EXPECT_EQ(info, start.frameOffsets()[0]) << "the first frame is audio";
  EXPECT_EQ(-1, start.totalFrames());
  EXPECT_EQ(10, start.frameIndexAt(frames[10] - shift));
  EXPECT_EQ(-1, start.frameIndexAt(frames[80] - shift));
}

}  // namespace
}  // namespace Tulk
