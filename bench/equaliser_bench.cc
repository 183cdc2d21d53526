// Cost of the ten-band equaliser in the render path, per second of audio.
//
//   build/release/bench/equaliser_bench
//
// Each benchmark processes one second of 44.1 kHz stereo float in blocks of
// the size the sound server asks for. Counters: "realtime_fraction" is the
// processing time over the audio's duration (the goal for the equaliser
// switched on is below 0.01, 1% of one core); "ratio" is the cost over the
// baseline's, a plain gain applied to the same samples in the same run.

#include <chrono>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/linux/equaliser.h"

namespace {

const std::size_t kFramesPerSecond = 44100;
const std::size_t kBlockFrames = 1024;

double g_baselineSeconds = 0;

std::vector<float> oneSecondOfMusicLikeNoise() {
  std::vector<float> samples(kFramesPerSecond * 2);
  unsigned seed = 12345;
  for (std::size_t i = 0; i < kFramesPerSecond; ++i) {
    seed = seed * 1664525u + 1013904223u;
    float noise = ((seed >> 8) / float(1 << 24) - 0.5f) * 0.2f;
    float tone = 0.3f * std::sin(2.0f * 3.14159265f * 440.0f * i / 44100.0f);
    samples[2 * i] = tone + noise;
    samples[2 * i + 1] = tone - noise;
  }
  return samples;
}

template <typename Process>
void runPerSecond(benchmark::State& state, Process process, bool baseline) {
  std::vector<float> const source = oneSecondOfMusicLikeNoise();
  std::vector<float> samples = source;
  auto total = std::chrono::steady_clock::duration::zero();
  for (auto _ : state) {
    samples = source;
    auto const start = std::chrono::steady_clock::now();
    for (std::size_t frame = 0; frame < kFramesPerSecond; frame += kBlockFrames) {
      std::size_t const count = std::min(kBlockFrames, kFramesPerSecond - frame);
      process(samples.data() + 2 * frame, count);
    }
    total += std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(samples.data());
    benchmark::ClobberMemory();
  }
  double const perSecond = std::chrono::duration<double>(total).count() / state.iterations();
  state.counters["realtime_fraction"] = perSecond;
  if (baseline) g_baselineSeconds = perSecond;
  if (g_baselineSeconds > 0) state.counters["ratio"] = perSecond / g_baselineSeconds;
  state.SetItemsProcessed(state.iterations() * kFramesPerSecond);
}

void BM_PlainGainBaseline(benchmark::State& state) {
  runPerSecond(
      state,
      [](float* samples, std::size_t frames) {
        for (std::size_t i = 0; i < 2 * frames; ++i) samples[i] *= 0.5f;
      },
      true);
}

void BM_EqualiserOn(benchmark::State& state) {
  Tulk::Equaliser eq;
  Tulk::Equaliser::Gains gains = {{3, -2, 4, 0, -6, 12, 1, -3, 5, 2}};
  eq.setGains(gains);
  eq.setEnabled(true);
  std::vector<float> warm(2 * Tulk::Equaliser::kFadeFrames);
  eq.process(warm.data(), Tulk::Equaliser::kFadeFrames);
  runPerSecond(state, [&](float* samples, std::size_t frames) { eq.process(samples, frames); },
               false);
}

void BM_EqualiserTogglingEveryBlock(benchmark::State& state) {
  // The worst case: always in a cross-fade.
  Tulk::Equaliser eq;
  Tulk::Equaliser::Gains gains = {{3, -2, 4, 0, -6, 12, 1, -3, 5, 2}};
  eq.setGains(gains);
  runPerSecond(state,
               [&](float* samples, std::size_t frames) {
                 eq.setEnabled(!eq.isEnabled());
                 eq.process(samples, frames);
               },
               false);
}

void BM_EqualiserOff(benchmark::State& state) {
  Tulk::Equaliser eq;
  runPerSecond(state, [&](float* samples, std::size_t frames) { eq.process(samples, frames); },
               false);
}

}  // namespace

// The baseline runs first so that the others can report their ratio to it.
BENCHMARK(BM_PlainGainBaseline);
BENCHMARK(BM_EqualiserOn);
BENCHMARK(BM_EqualiserTogglingEveryBlock);
BENCHMARK(BM_EqualiserOff);

BENCHMARK_MAIN();
