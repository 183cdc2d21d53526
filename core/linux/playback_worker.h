// The audio output of the playback engine on Linux: a PulseAudio stream
// (PulseAudioOutput) that pulls PCM from the playback controller, with the
// ten-band equaliser in its render path, the output device's volume and the
// choice of output device.
//
// The application installs it before the controller is first used, with
// its settings file behind PreferencesOutputSettings:
//   PlaybackController::setWorkerFactory([settings] {
//     boost::shared_ptr<PlaybackWorker> worker(new PlaybackWorker(settings));
//     settings->notifyChangesTo(worker);  // settingsChanged on every change
//     return worker;
//   });
//
// Thread safety: every operation may be called from any thread; stop also
// from inside the controller's pull on the output's thread.
// settingsChanged is serialised against the render path, so it may come
// from whichever thread changed a preference.
#ifndef TULK_CORE_LINUX_PLAYBACK_WORKER_H_
#define TULK_CORE_LINUX_PLAYBACK_WORKER_H_

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "core/linux/i_output_settings.h"
#include "core/linux/pulse_audio_output.h"
#include "core/playback/i_playback_worker.h"

namespace Tulk {

class PlaybackWorker : public IPlaybackWorker {
 public:
  // Opens the output (paused), writes the band labels and applies the
  // equaliser settings. Without settings the equaliser stays off. server
  // is a sound server address; empty means the user's own.
  explicit PlaybackWorker(boost::shared_ptr<IOutputSettings> const& settings =
                              boost::shared_ptr<IOutputSettings>(),
                          std::string const& server = std::string());
  ~PlaybackWorker() override;

  void play() override;
  void stop() override;
  void setVolume(float volume) override;
  // The output pulls from this controller from now on; empty: silence.
  void setController(boost::shared_ptr<PlaybackController> const& controller) override;
  // Reads the device's volume into the volume slider (times 100); false
  // when it cannot be read.
  bool resetVolume() override;
  void selectDeviceId(unsigned long long id) override;
  // The sound server can be reached; its losses and returns go to the
  // controller.
  bool isAvailable() override;

  // Re-reads "eqEnabled", "eqPre" and "eq0" to "eq9".
  void settingsChanged();

  PulseAudioOutput& output() { return *_output; }

 private:
  boost::shared_ptr<IOutputSettings> _settings;
  std::unique_ptr<PulseAudioOutput> _output;
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_PLAYBACK_WORKER_H_
