// Measurements on interleaved stereo float recordings for the audio tests.
#ifndef TULK_TESTS_LINUX_SIGNAL_ANALYSIS_H_
#define TULK_TESTS_LINUX_SIGNAL_ANALYSIS_H_

#include <cstddef>
#include <vector>

namespace TulkTest {

const double kRate = 44100.0;

// Interleaved stereo sine, the same on both channels.
std::vector<float> stereoSine(double frequency, double amplitude, std::size_t frames,
                              double startPhase = 0.0);
// One channel of an interleaved stereo recording.
std::vector<float> channel(std::vector<float> const& stereo, int which);
// Index of the first sample whose magnitude exceeds threshold; size() when none.
std::size_t firstAbove(std::vector<float> const& mono, float threshold);
// Frequency from rising zero crossings, interpolated.
double zeroCrossingFrequency(std::vector<float> const& mono);
double rmsDb(std::vector<float> const& mono);
// Level of one frequency (Goertzel), in dB relative to a full-scale sine.
double toneDb(std::vector<float> const& mono, double frequency);
// Largest second difference: a smooth sine of amplitude a at f stays below
// a * (2 pi f / rate)^2; a click or a gap shows up far above it.
double largestSecondDifference(std::vector<float> const& mono);
// The stretches of a recording between dropouts: runs of at least minZeros
// exact zeros, which the sound server plays for a stream that ran dry (its
// client starved of CPU on a loaded machine). Each stretch loses margin
// samples at a cut, where the sound jumps to and from silence.
std::vector<std::vector<float>> piecesBetweenDropouts(std::vector<float> const& mono,
                                                      std::size_t minZeros = 4,
                                                      std::size_t margin = 2);

}  // namespace TulkTest

#endif  // TULK_TESTS_LINUX_SIGNAL_ANALYSIS_H_
