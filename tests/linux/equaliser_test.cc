/*
 * Checks the equaliser by sending tones and noise through it and measuring what comes out. Samples
 * are interleaved stereo floats, changed in place, and process() takes a count of frames, so the
 * tests pass half the vector's size. Gains are set first and the equaliser is then switched on,
 * which fades it in; a measurement has to wait until that fade and the filters have settled.
 */
#include "core/linux/equaliser.h"

#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "tests/linux/signal_analysis.h"

namespace Tulk {
namespace {

using TulkTest::channel;
using TulkTest::stereoSine;
using TulkTest::toneDb;

Equaliser::Gains flat() {
  Equaliser::Gains gains;
  gains.fill(0.0f);
  return gains;
}

// Level change of a steady tone through an equaliser that is fully on,
// measured after the filters settled.
double measuredGainDb(Equaliser::Gains const& gains, double frequency) {
  // An amplitude of 0.1 leaves room for the largest boost tried: 12 dB is a factor of about 4,
  // giving 0.4.
  Equaliser eq;
  eq.setGains(gains);
  eq.setEnabled(true);
  std::vector<float> tone = stereoSine(frequency, 0.1, 44100);
  std::vector<float> out = tone;
  eq.process(out.data(), out.size() / 2);
  // Drops the first 22050 frames, times 2 for the two channels. Input and output are cut alike, so
  // an error of the measurement itself cancels in the difference.
  std::vector<float> settledIn(tone.begin() + 22050 * 2, tone.end());
  std::vector<float> settledOut(out.begin() + 22050 * 2, out.end());
  return toneDb(channel(settledOut, 0), frequency) - toneDb(channel(settledIn, 0), frequency);
}

TEST(EqualiserTest, BandGainRaisesItsToneAndSparesTonesTwoOctavesAway) {
  struct Case {
    int band;
    float gainDb;
    double frequency;
    double expectedDb;
  } const cases[] = {
      {5, 12.0f, 1000.0, 12.0},  // the band's own tone
      {5, 12.0f, 250.0, 0.0},    // two octaves below
      {5, 12.0f, 4000.0, 0.0},   // two octaves above
      {5, -12.0f, 1000.0, -12.0},
      {0, 12.0f, 32.0, 12.0},    // the lowest band
      {9, 12.0f, 16000.0, 12.0}, // the highest, near Nyquist
  };
  for (Case const& c : cases) {
    Equaliser::Gains gains = flat();
    gains[c.band] = c.gainDb;
    double measured = measuredGainDb(gains, c.frequency);
    EXPECT_NEAR(measured, c.expectedDb, 1.5)
        << "band " << c.band << " at " << c.gainDb << " dB, tone " << c.frequency << " Hz";
    // Never switched on: responseDb() has to answer from the gains alone.
    Equaliser eq;
    eq.setGains(gains);
    EXPECT_NEAR(eq.responseDb(c.frequency), measured, 0.2) << "computed response agrees";
  }
}

TEST(EqualiserTest, OffLeavesSamplesBitForBit) {
  // A fixed seed gives the same noise in each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  std::vector<float> input(2 * 10000);
  for (float& v : input) v = noise(random);
  Equaliser::Gains gains = flat();
  gains[3] = 9.0f;

  Equaliser never;
  never.setGains(gains);
  std::vector<float> out = input;
  never.process(out.data(), out.size() / 2);
  // Bytes are compared because == on floats would let 0.0 pass for -0.0.
  EXPECT_EQ(0, std::memcmp(out.data(), input.data(), input.size() * sizeof(float)));

  // On, then off again: once the fade is over the samples pass untouched.
  Equaliser toggled;
  toggled.setGains(gains);
  toggled.setEnabled(true);
  std::vector<float> warm = input;
  toggled.process(warm.data(), warm.size() / 2);
  toggled.setEnabled(false);
  std::vector<float> fading = input;
  // Runs just the frames of the fade. The buffer holds 10000 frames, so kFadeFrames must not grow
  // beyond that.
  toggled.process(fading.data(), Equaliser::kFadeFrames);
  out = input;
  toggled.process(out.data(), out.size() / 2);
  EXPECT_EQ(0, std::memcmp(out.data(), input.data(), input.size() * sizeof(float)));
}

TEST(EqualiserTest, TogglingCrossFadesWithoutJumps) {
  // A tone in a boosted band, switched on and off in small blocks: the
  // output never jumps more than a smooth sine of the louder level would.
  Equaliser::Gains gains = flat();
  gains[4] = 12.0f;
  Equaliser eq;
  eq.setGains(gains);
  std::vector<float> samples = stereoSine(440.0, 0.2, 44100);
  std::size_t const block = 300;
  for (std::size_t frame = 0, n = 0; frame < samples.size() / 2; frame += block, ++n) {
    // Toggles at every third block, that is every 900 frames, starting with the first: 147 blocks
    // give 49 switches.
    if (n % 3 == 0) eq.setEnabled(!eq.isEnabled());
    eq.process(samples.data() + 2 * frame, std::min(block, samples.size() / 2 - frame));
  }
  // A sine of amplitude A and step w has second differences of at most A * w * w. With A = 0.2 * 4
  // (12 dB) and w = 0.0627 that is about 0.0031; three times this, 0.0094, is allowed for the
  // fade.
  double const smoothBound = 0.2 * 4.0 * std::pow(2 * M_PI * 440.0 / 44100.0, 2);
  EXPECT_LT(TulkTest::largestSecondDifference(channel(samples, 0)), 3.0 * smoothBound);
}

TEST(EqualiserTest, BandNamesGiveTheSettingsLabels) {
  // From 1000 on the number is divided by 1000 and the rest dropped, so 2500 gives "2K". A name
  // without a number gives an empty label.
  struct Case {
    char const* name;
    char const* label;
  } const cases[] = {
      {"32 Hz", "32"}, {"500 Hz", "500"}, {"1000 Hz", "1K"}, {"16000 Hz", "16K"},
      {"2500 Hz", "2K"}, {"Gain", ""},     {"", ""},
  };
  for (Case const& c : cases) EXPECT_EQ(c.label, Equaliser::labelForBandName(c.name)) << c.name;
  EXPECT_EQ("32 Hz", Equaliser::bandName(0));
  EXPECT_EQ("1K", Equaliser::labelForBandName(Equaliser::bandName(5)));
  EXPECT_EQ("16K", Equaliser::labelForBandName(Equaliser::bandName(9)));
}

TEST(EqualiserTest, UnusableGainsAreTamed) {
  Equaliser::Gains gains = flat();
  // NaN needs its own handling, as it compares false with both limits and would slip through a
  // plain clamp.
  gains[0] = std::nanf("");
  gains[1] = INFINITY;
  gains[2] = -1e9f;
  Equaliser eq;
  eq.setGains(gains);
  EXPECT_EQ(0.0f, eq.gains()[0]);
  EXPECT_EQ(Equaliser::kMaxGainDb, eq.gains()[1]);
  EXPECT_EQ(Equaliser::kMinGainDb, eq.gains()[2]);
  eq.setEnabled(true);
  std::vector<float> samples = stereoSine(100.0, 0.5, 8192);
  eq.process(samples.data(), samples.size() / 2);
  for (float v : samples) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace Tulk
