/*
 * Joins a PulseAudio output to the playback controller and to the equaliser settings. Audio is
 * pulled: the output calls back into the controller for bytes, while play, stop, volume and device
 * choice pass straight to the output. Settings go the other way, read here and handed over as one
 * set of gains.
 */
#include "core/linux/playback_worker.h"

#include "core/contracts/settings_keys.h"
#include "core/linux/equaliser.h"
#include "core/linux/playback_ui_bridge.h"
#include "core/playback/playback_controller.h"

namespace Tulk {

PlaybackWorker::PlaybackWorker(boost::shared_ptr<IOutputSettings> const& settings,
                               std::string const& server)
    : _settings(settings),
      _output(new PulseAudioOutput(PulseAudioOutput::Source(), server)) {
  if (_settings) {
    for (int band = 0; band < Equaliser::kBandCount; ++band) {
      std::string label = Equaliser::labelForBandName(Equaliser::bandName(band));
      if (!label.empty()) _settings->setStringForKey(equaliserBandLabelKey(band), label);
    }
  }
  settingsChanged();
  // The output goes before the rest of this object (it is the last member).
  _output->setReachabilityHandler([this](bool reachable) {
    // The controller may be empty, before setController or after it is cleared; the change is then
    // dropped. The local pointer keeps it alive through the call.
    if (boost::shared_ptr<PlaybackController> const target = controller())
      target->outputReachabilityChanged(reachable);
  });
}

PlaybackWorker::~PlaybackWorker() {}

bool PlaybackWorker::isAvailable() { return _output->isServerReachable(); }

void PlaybackWorker::play() { _output->play(); }

void PlaybackWorker::stop() { _output->stop(); }

void PlaybackWorker::setVolume(float volume) { _output->setVolume(volume); }

void PlaybackWorker::setController(boost::shared_ptr<PlaybackController> const& controller) {
  IPlaybackWorker::setController(controller);
  if (!controller) {
    // An empty source also drops the controller pointer captured by the earlier one.
    _output->setSource(PulseAudioOutput::Source());
    return;
  }
  // The pull holds the controller for as long as it runs.
  _output->setSource([controller](char* buffer, int byteCount) {
    return controller->getUncompressedDataInto(buffer, byteCount);
  });
}

bool PlaybackWorker::resetVolume() {
  float volume = 0;
  if (!_output->readVolume(&volume)) return false;
  // The volume counts as read even when no bridge is installed to show it.
  boost::shared_ptr<IPlaybackUiBridge> bridge = PlaybackUiBridge::installed();
  if (bridge) bridge->setVolumeSlider(volume * 100.0f);
  return true;
}

void PlaybackWorker::selectDeviceId(unsigned long long id) { _output->selectDevice(id); }

void PlaybackWorker::settingsChanged() {
  if (!_settings) return;
  // Read before the output's lock is taken: the preferences have locks of
  // their own.
  bool const enabled = _settings->boolForKey(kEqualiserEnabledKey);
  float const preamp = _settings->floatForKey(kEqualiserPreampKey);
  Equaliser::Gains gains;
  // The preamp is added to each band, so a band at 3 with a preamp of -2 gets a gain of 1.
  for (int band = 0; band < Equaliser::kBandCount; ++band)
    gains[band] = _settings->floatForKey(equaliserBandKey(band)) + preamp;
  _output->setEqualiser(enabled, gains);
}

}  // namespace Tulk
