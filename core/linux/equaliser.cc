/*
 * Filters interleaved stereo samples in place through peaking biquads in series. setGains turns
 * clamped gains into coefficients, and process chooses from _enabled and _wetFrames whether to
 * leave the samples alone, filter the whole buffer or cross-fade in chunks. The filter memory in
 * _state carries over between calls, so buffers must arrive in stream order.
 */
#include "core/linux/equaliser.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>

namespace Tulk {

namespace {

const float kBandFrequencies[Equaliser::kBandCount] = {32,   64,   125,  250,  500,
                                                      1000, 2000, 4000, 8000, 16000};
// One octave between the band's half-gain (in dB) points.
const double kBandwidthOctaves = 1.0;
// Frames filtered per step of a cross-fade (the dry copy lives on the stack).
const std::size_t kFadeChunkFrames = 256;

float sanitisedGain(float gainDb) {
  // NaN is caught first because comparisons with it are false, so std::max and std::min would let
  // it through into the coefficients. Of ordinary values, 30 becomes 24 and -100 becomes -96.
  if (std::isnan(gainDb)) return 0.0f;
  return std::min(std::max(gainDb, Equaliser::kMinGainDb), Equaliser::kMaxGainDb);
}

}  // namespace

Equaliser::Equaliser() : _enabled(false), _wetFrames(0) {
  _gains.fill(0.0f);
  for (int band = 0; band < kBandCount; ++band)
    _coefficients[band] = peaking(kBandFrequencies[band], 0.0);
  resetState();
}

float Equaliser::bandFrequency(int band) { return kBandFrequencies[band]; }

std::string Equaliser::bandName(int band) {
  char name[32];
  std::snprintf(name, sizeof name, "%d Hz", static_cast<int>(kBandFrequencies[band]));
  return name;
}

// Division drops the remainder, so "16000 Hz" gives "16K" and "1500 Hz" gives "1K". Text that is
// no number reads as 0 and comes back as it stands.
std::string Equaliser::labelForBandName(std::string const& name) {
  std::string::size_type blank = name.find(' ');
  if (blank == std::string::npos) return std::string();
  std::string text = name.substr(0, blank);
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < 1000) return text;
  char label[32];
  std::snprintf(label, sizeof label, "%ldK", value / 1000);
  return label;
}

// Switched on again in mid-fade, the filters have never stopped, so their memory is kept and the
// fade turns round from the current _wetFrames.
void Equaliser::setEnabled(bool enabled) {
  if (enabled == _enabled) return;
  // Starting from dry only: the filters have been idle, so their memory is
  // stale. The fade hides their settling.
  if (enabled && _wetFrames == 0) resetState();
  _enabled = enabled;
}

void Equaliser::setGains(Gains const& gainsDb) {
  for (int band = 0; band < kBandCount; ++band) {
    _gains[band] = sanitisedGain(gainsDb[band]);
    _coefficients[band] = peaking(kBandFrequencies[band], _gains[band]);
  }
}

Equaliser::Coefficients Equaliser::peaking(double frequency, double gainDb) {
  double const pi = 3.14159265358979323846;
  // The square root of the linear gain; numerator and denominator each contribute one factor at
  // the centre. For 6 dB it is about 1.41, which gives a peak of about 2.
  double const a = std::pow(10.0, gainDb / 40.0);
  double const w0 = 2.0 * pi * frequency / kSampleRate;
  double const sinW0 = std::sin(w0);
  double const cosW0 = std::cos(w0);
  // The factor w0 / sinW0 makes up for the frequency warping of the digital filter. The frequency
  // must lie strictly between 0 and half the sample rate, or sinW0 is 0.
  double const alpha =
      sinW0 * std::sinh(std::log(2.0) / 2.0 * kBandwidthOctaves * w0 / sinW0);
  double const a0 = 1.0 + alpha / a;
  Coefficients c;
  c.b0 = (1.0 + alpha * a) / a0;
  c.b1 = (-2.0 * cosW0) / a0;
  c.b2 = (1.0 - alpha * a) / a0;
  c.a1 = (-2.0 * cosW0) / a0;
  c.a2 = (1.0 - alpha / a) / a0;
  return c;
}

void Equaliser::resetState() {
  for (auto& band : _state)
    for (auto& channel : band) channel = State{0.0, 0.0, 0.0, 0.0};
}

void Equaliser::process(float* samples, std::size_t frameCount) {
  while (frameCount > 0) {
    if (!_enabled && _wetFrames == 0) return;
    if (_enabled && _wetFrames == kFadeFrames) {
      filter(samples, frameCount);
      return;
    }
    // A fade may end inside a chunk. With 1000 frames and _wetFrames at 900, switched on, the
    // first 256 frames reach 1024 after 124 and stay fully wet; the next pass filters the other
    // 744 directly.
    std::size_t const chunk = std::min(frameCount, kFadeChunkFrames);
    crossFade(samples, chunk);
    samples += chunk * kChannels;
    frameCount -= chunk;
  }
}

// frameCount may be at most kFadeChunkFrames, the room in dry.
void Equaliser::crossFade(float* samples, std::size_t frameCount) {
  float dry[kFadeChunkFrames * kChannels];
  std::copy(samples, samples + frameCount * kChannels, dry);
  filter(samples, frameCount);
  for (std::size_t frame = 0; frame < frameCount; ++frame) {
    _wetFrames = _enabled ? std::min(_wetFrames + 1, static_cast<int>(kFadeFrames))
                          : std::max(_wetFrames - 1, 0);
    float const weight = static_cast<float>(_wetFrames) / kFadeFrames;
    for (int channel = 0; channel < kChannels; ++channel) {
      std::size_t const i = frame * kChannels + channel;
      samples[i] = dry[i] + (samples[i] - dry[i]) * weight;
    }
  }
}

void Equaliser::filter(float* samples, std::size_t frameCount) {
  // One band runs over the whole buffer before the next starts, so each band reads the output of
  // the one before.
  for (int band = 0; band < kBandCount; ++band) {
    Coefficients const c = _coefficients[band];
    // Direct form I: its memory is past samples, not coefficient-dependent,
    // so a gain change mid-stream does not disturb it.
    State left = _state[band][0];
    State right = _state[band][1];
    float* p = samples;
    for (std::size_t frame = 0; frame < frameCount; ++frame, p += kChannels) {
      double const xl = p[0];
      double const yl = c.b0 * xl + c.b1 * left.x1 + c.b2 * left.x2 - c.a1 * left.y1 - c.a2 * left.y2;
      // The older sample moves first, or x2 would receive the new one. The feedback memory keeps
      // the double, so rounding to float does not build up in it.
      left.x2 = left.x1;
      left.x1 = xl;
      left.y2 = left.y1;
      left.y1 = yl;
      p[0] = static_cast<float>(yl);

      double const xr = p[1];
      double const yr =
          c.b0 * xr + c.b1 * right.x1 + c.b2 * right.x2 - c.a1 * right.y1 - c.a2 * right.y2;
      right.x2 = right.x1;
      right.x1 = xr;
      right.y2 = right.y1;
      right.y1 = yr;
      p[1] = static_cast<float>(yr);
    }
    // Silence after sound decays into denormals, which are slow on x86.
    for (State* s : {&left, &right}) {
      if (std::fabs(s->y1) < 1e-25 && std::fabs(s->y2) < 1e-25) s->y1 = s->y2 = 0.0;
    }
    _state[band][0] = left;
    _state[band][1] = right;
  }
}

double Equaliser::responseDb(double frequency) const {
  double const pi = 3.14159265358979323846;
  // Evaluates each biquad on the unit circle; the bands are in series, so their gains multiply and
  // their dB values add. The switch and the fade are not considered.
  std::complex<double> const z1 = std::polar(1.0, -2.0 * pi * frequency / kSampleRate);
  std::complex<double> const z2 = z1 * z1;
  double db = 0.0;
  for (Coefficients const& c : _coefficients) {
    std::complex<double> const h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    db += 20.0 * std::log10(std::abs(h));
  }
  return db;
}

}  // namespace Tulk
