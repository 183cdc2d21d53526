#include "core/playback/decoder_mpg123.h"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/playback/test_media.h"

namespace Tulk {
namespace {

// Feeds the whole clip and reads until the decoder wants more.
std::vector<int> feedAndReadAll(DecoderMpg123& decoder, std::string const& bytes,
                                std::vector<float>* pcm) {
  decoder.feed(bytes.data(), bytes.size());
  std::vector<int> statuses;
  std::vector<float> block(2048);
  for (int i = 0; i < 10000; ++i) {
    size_t produced = 0;
    int status = decoder.read(reinterpret_cast<char*>(block.data()), block.size() * 4, &produced);
    statuses.push_back(status);
    if (pcm) pcm->insert(pcm->end(), block.begin(), block.begin() + produced / 4);
    if (status == IDecoder::kNeedMore || status == IDecoder::kEndOfStream) break;
  }
  return statuses;
}

TEST(DecoderMpg123Test, NewFormatIsAnErrorOnceThenDecodingGoesOn) {
  TestMedia::Clip const& clip = TestMedia::shortClip();
  DecoderMpg123 decoder;
  std::vector<float> pcm;
  std::vector<int> statuses = feedAndReadAll(decoder, clip.bytes, &pcm);
  ASSERT_GE(statuses.size(), 3u);
  EXPECT_EQ(IDecoder::kError, statuses[0]);
  for (size_t i = 1; i + 1 < statuses.size(); ++i) EXPECT_EQ(IDecoder::kOutputProduced, statuses[i]);
  EXPECT_EQ(IDecoder::kNeedMore, statuses.back());
  // Everything but the end's gapless trim, which needs to know the stream ended.
  EXPECT_GE(pcm.size(), TestMedia::referenceDecode(clip).size() - 2 * 1152 * 2);
}

TEST(DecoderMpg123Test, TheSoundIsTheSameWhateverRoomEachReadHas) {
  // Fed as the playback item feeds, read into areas of changing sizes: the
  // held-back end, the bytes that did not fit and those decoded ahead while
  // there was no room come out once each, in order.
  struct Case {
    char const* name;
    std::vector<size_t> rooms;  // cycled, one per read
    size_t lookAhead;
  } const cases[] = {
      {"4 KiB", {4096}, 0},
      {"one frame of PCM", {8}, 0},
      {"not whole frames", {1001, 7, 12}, 0},
      {"no room every other read", {0, 65536}, 0},
      {"no room, decoding ahead", {0, 0, 4096, 0, 352800}, 88200},
  };
  TestMedia::Clip const& clip = TestMedia::vbrSweep();
  std::vector<float> const& reference = TestMedia::referenceDecode(clip);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    DecoderMpg123 decoder;
    decoder.setLookAhead(c.lookAhead);
    std::vector<char> area(352800);
    std::vector<float> pcm;
    size_t fed = 0;
    size_t reads = 0;
    for (;;) {
      size_t const room = c.rooms[reads++ % c.rooms.size()];
      size_t produced = 0;
      int status = decoder.read(room ? area.data() : nullptr, room, &produced);
      ASSERT_LE(produced, room);
      ASSERT_EQ(0u, produced % kBytesPerFrame);
      float const* samples = reinterpret_cast<float const*>(area.data());
      pcm.insert(pcm.end(), samples, samples + produced / sizeof(float));
      if (status != IDecoder::kNeedMore) continue;
      if (fed == clip.bytes.size()) {
        if (produced == 0) break;
        continue;
      }
      size_t const step = std::min<size_t>(256, clip.bytes.size() - fed);
      decoder.feed(clip.bytes.data() + fed, step);
      fed += step;
    }
    ASSERT_EQ(reference.size(), pcm.size());
    EXPECT_LE(TestMedia::maxDifference(pcm, reference, 0), 1e-6f);
  }
}

TEST(DecoderMpg123Test, ReadWithNoRoomProducesNothing) {
  DecoderMpg123 decoder;
  size_t produced = 7;
  EXPECT_EQ(IDecoder::kNeedMore, decoder.read(nullptr, 0, &produced));
  EXPECT_EQ(0u, produced);
}

TEST(DecoderMpg123Test, SeekToTheStartOfAFreshDecoderGivesTheFallbackSilently) {
  DecoderMpg123 decoder;
  testing::internal::CaptureStdout();
  EXPECT_EQ(0, decoder.seek(0.0f, 0));
  EXPECT_EQ(1234, decoder.seek(10.0f, 1234));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST(DecoderMpg123Test, SeekIntoAKnownStreamPrintsWhereItResumes) {
  TestMedia::Clip const& clip = TestMedia::longSweep();
  DecoderMpg123 decoder;
  // A second of the song, so the decoder knows the stream's layout.
  feedAndReadAll(decoder, clip.bytes.substr(0, 40000), nullptr);

  testing::internal::CaptureStdout();
  long long offset = decoder.seek(60.5f, 1);
  std::string const printed = testing::internal::GetCapturedStdout();
  EXPECT_GT(offset, 1000000);
  EXPECT_LT(offset, static_cast<long long>(clip.bytes.size()) / 2);
  EXPECT_EQ("seek position: 60.5 seconds " + std::to_string(offset) + " bytes\n", printed);

  // The start of the song is its first audio frame, behind the tag frame.
  testing::internal::CaptureStdout();
  long long start = decoder.seek(0.0f, 0);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_GT(start, 0);
  EXPECT_LT(start, 2000);
}

}  // namespace
}  // namespace Tulk
