#include "tests/linux/signal_analysis.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace TulkTest {
namespace {

// 's' is sound (a distinct value per position), '0' an exact zero, 'c' a
// click: a jump that is not silence.
std::vector<float> signal(std::string const& shape) {
  std::vector<float> mono;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '0') mono.push_back(0.0f);
    else if (shape[i] == 'c') mono.push_back(-0.9f);
    else mono.push_back(0.1f + 0.001f * float(i));
  }
  return mono;
}

TEST(SignalAnalysisTest, DropoutsSplitTheRecordingAndTheirEdgesAreCut) {
  struct Case {
    char const* shape;
    std::vector<std::pair<std::size_t, std::size_t>> pieces;  // [from, to) in the shape
  } const cases[] = {
      {"ssssssss", {{0, 8}}},
      {"sss000sss", {{0, 9}}},  // shorter than a dropout: part of the sound
      {"ssssss0000ssssss", {{0, 4}, {12, 16}}},
      {"0000ssssss", {{6, 10}}},
      {"ssssss0000", {{0, 4}}},
      {"sssssc0000000ssssss00000sssssss", {{0, 4}, {15, 17}, {26, 31}}},
      {"00000000", {}},
      {"", {}},
  };
  for (Case const& c : cases) {
    std::vector<float> mono = signal(c.shape);
    std::vector<std::vector<float>> pieces = piecesBetweenDropouts(mono, 4, 2);
    ASSERT_EQ(c.pieces.size(), pieces.size()) << c.shape;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      std::vector<float> expected(mono.begin() + c.pieces[k].first, mono.begin() + c.pieces[k].second);
      EXPECT_EQ(expected, pieces[k]) << c.shape << " piece " << k;
    }
  }
}

TEST(SignalAnalysisTest, AClickThatIsNotSilenceStaysInItsPiece) {
  std::vector<float> mono = signal("sssssssscsssssss");
  std::vector<std::vector<float>> pieces = piecesBetweenDropouts(mono);
  ASSERT_EQ(1u, pieces.size());
  EXPECT_GT(largestSecondDifference(pieces[0]), 1.0);
}

}  // namespace
}  // namespace TulkTest
