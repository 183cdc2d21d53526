/*
 * Makes a stereo test tone and measures mono buffers for onset, frequency, level and
 * discontinuities. An interleaved recording goes through channel() first, and
 * piecesBetweenDropouts() can then split the result so that gaps do not spoil a measurement. No
 * function keeps state between calls. Frequencies are reckoned with kRate, so samples must be at
 * that rate.
 */
#include "tests/linux/signal_analysis.h"

#include <cmath>

namespace TulkTest {

namespace {
const double kPi = 3.14159265358979323846;
}

std::vector<float> stereoSine(double frequency, double amplitude, std::size_t frames,
                              double startPhase) {
  std::vector<float> samples(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    float v = static_cast<float>(amplitude * std::sin(startPhase + 2.0 * kPi * frequency * i / kRate));
    samples[2 * i] = v;
    samples[2 * i + 1] = v;
  }
  return samples;
}

std::vector<float> channel(std::vector<float> const& stereo, int which) {
  std::vector<float> mono;
  mono.reserve(stereo.size() / 2);
  for (std::size_t i = which; i < stereo.size(); i += 2) mono.push_back(stereo[i]);
  return mono;
}

std::size_t firstAbove(std::vector<float> const& mono, float threshold) {
  for (std::size_t i = 0; i < mono.size(); ++i)
    if (std::fabs(mono[i]) > threshold) return i;
  return mono.size();
}

double zeroCrossingFrequency(std::vector<float> const& mono) {
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = 1; i < mono.size(); ++i) {
    if (mono[i - 1] < 0 && mono[i] >= 0) {
      // Places the crossing on the straight line between the two samples: -0.25 then 0.75 puts it
      // a quarter of a sample after i - 1.
      double at = (i - 1) + mono[i - 1] / (mono[i - 1] - mono[i]);
      // The first crossing only starts the span, so crossings counts the whole periods between
      // first and last.
      if (first < 0) first = at;
      else ++crossings;
      last = at;
    }
  }
  if (crossings == 0) return 0;
  return crossings * kRate / (last - first);
}

double rmsDb(std::vector<float> const& mono) {
  if (mono.empty()) return -1000;
  double sum = 0;
  for (float v : mono) sum += double(v) * v;
  // The small addend keeps silence finite, at -300 dB. A full-scale sine reads about -3 dB here
  // but 0 dB in toneDb().
  return 10 * std::log10(sum / mono.size() + 1e-30);
}

double toneDb(std::vector<float> const& mono, double frequency) {
  double const w = 2 * kPi * frequency / kRate;
  double const coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (float v : mono) {
    double s = v + coeff * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  // A matching sine of amplitude a leaves a magnitude of about a * N / 2, which 2 / N undoes.
  // Rounding can push power just below zero, hence the clamp.
  double amplitude = 2 * std::sqrt(std::max(power, 0.0)) / mono.size();
  return 20 * std::log10(amplitude + 1e-30);
}

double largestSecondDifference(std::vector<float> const& mono) {
  double largest = 0;
  for (std::size_t i = 2; i < mono.size(); ++i)
    largest = std::max(largest, std::fabs(double(mono[i]) - 2.0 * mono[i - 1] + mono[i - 2]));
  return largest;
}

std::vector<std::vector<float>> piecesBetweenDropouts(std::vector<float> const& mono,
                                                      std::size_t minZeros, std::size_t margin) {
  std::vector<std::vector<float>> pieces;
  std::size_t begin = 0;  // of the current piece
  std::size_t i = 0;
  auto close = [&](std::size_t end, bool cutAtBegin, bool cutAtEnd) {
    std::size_t from = begin + (cutAtBegin ? margin : 0);
    // The indices are unsigned, so a cut closer to the start than margin gives 0 instead of
    // wrapping.
    std::size_t to = end >= (cutAtEnd ? margin : 0) ? end - (cutAtEnd ? margin : 0) : 0;
    if (from < to) pieces.emplace_back(mono.begin() + from, mono.begin() + to);
  };
  bool cutBefore = false;
  while (i < mono.size()) {
    if (mono[i] != 0.0f) {
      ++i;
      continue;
    }
    std::size_t zeros = i;
    while (zeros < mono.size() && mono[zeros] == 0.0f) ++zeros;
    if (zeros - i >= minZeros) {
      close(i, cutBefore, true);
      cutBefore = true;
      begin = zeros;
    }
    i = zeros;
  }
  // After a trailing dropout begin already equals the size, so this adds no piece.
  close(mono.size(), cutBefore, false);
  return pieces;
}

}  // namespace TulkTest
