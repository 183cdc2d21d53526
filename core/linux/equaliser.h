// A ten-band graphic equaliser for interleaved stereo 32-bit float PCM at
// 44,100 Hz: one peaking biquad per band (RBJ audio-EQ cookbook, one octave
// wide) at 32, 64, 125, 250, 500, 1000, 2000, 4000, 8000 and 16000 Hz,
// with gains in dB.
//
// Switched off, process leaves the samples untouched, bit for bit. Switching
// on or off cross-fades between the dry and the filtered signal over
// kFadeFrames, so a toggle while playing does not click.
//
// Thread safety: none; the owner serialises every call (the audio output
// does so with the lock its render path runs under). process allocates
// nothing and takes no lock.
#ifndef TULK_CORE_LINUX_EQUALISER_H_
#define TULK_CORE_LINUX_EQUALISER_H_

#include <array>
#include <cstddef>
#include <string>

namespace Tulk {

class Equaliser {
 public:
  static const int kBandCount = 10;
  static const int kChannels = 2;
  static const int kSampleRate = 44100;
  static const int kFadeFrames = 1024;
  // Gains are clamped to this range; anything not a number counts as 0 dB.
  static constexpr float kMinGainDb = -96.0f;
  static constexpr float kMaxGainDb = 24.0f;

  typedef std::array<float, kBandCount> Gains;

  Equaliser();

  // Centre frequency of a band, in Hz.
  static float bandFrequency(int band);
  // The band's parameter name, "<frequency> Hz", as the settings window
  // labels it.
  static std::string bandName(int band);
  // The short label made from a band's name: the text before the first
  // blank, thousands written as "<n>K" ("1000 Hz" gives "1K", "32 Hz" gives
  // "32"). Empty when the name has no blank.
  static std::string labelForBandName(std::string const& name);

  bool isEnabled() const { return _enabled; }
  // Takes effect with a cross-fade in the following process calls.
  void setEnabled(bool enabled);
  // Gain of each band in dB; takes effect with the next sample.
  void setGains(Gains const& gainsDb);
  Gains gains() const { return _gains; }

  // Filters frameCount interleaved stereo frames in place.
  void process(float* samples, std::size_t frameCount);

  // Magnitude of the chain's response at a frequency, in dB (for tests and
  // the settings window's curve).
  double responseDb(double frequency) const;

 private:
  struct Coefficients {
    double b0, b1, b2, a1, a2;  // normalised by a0
  };
  struct State {
    double x1, x2, y1, y2;
  };

  static Coefficients peaking(double frequency, double gainDb);
  void resetState();
  void filter(float* samples, std::size_t frameCount);
  void crossFade(float* samples, std::size_t frameCount);

  bool _enabled;
  // Frames of the fade done towards "wet": 0 is dry only, kFadeFrames wet only.
  int _wetFrames;
  Gains _gains;
  std::array<Coefficients, kBandCount> _coefficients;
  std::array<std::array<State, kChannels>, kBandCount> _state;
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_EQUALISER_H_
