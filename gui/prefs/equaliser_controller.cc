/*
 * Keeps the output, the stored device choice and the menu in step. A rebuild lists the devices
 * afresh, applies the stored id to the output and numbers the menu items; a later choice comes
 * back as a tag, which is looked up in that same list, so list and menu must be rebuilt together.
 * Start-up does one rebuild before it settles the volume.
 */
#include "gui/prefs/equaliser_controller.h"

#include <boost/make_shared.hpp>

#include "core/contracts/settings_keys.h"
#include "core/linux/pulse_device_list.h"
#include "core/playback/playback_controller.h"
#include "gui/common/settings_observer.h"

namespace Tulk {

namespace {

class PlaybackOutput : public EqualiserController::Output {
 public:
  explicit PlaybackOutput(boost::shared_ptr<PlaybackController> const& playback)
      : _playback(playback) {}
  void selectDeviceId(std::uint64_t id) override { _playback->selectDeviceId(id); }
  bool resetVolume() override { return _playback->resetVolume(); }

 private:
  boost::shared_ptr<PlaybackController> const _playback;
};

std::uint64_t storedDevice(SettingsObserver const& settings) {
  // A number written as a double (another writer) still names its id.
  return settings.unsignedForKey(kSelectedOutputDeviceKey).value_or(0);
}

}  // namespace

EqualiserController::EqualiserController(SettingsObserver& settings,
                                         boost::shared_ptr<Output> const& output,
                                         DeviceSource const& devices, VolumeSetter const& setVolume)
    : _settings(settings), _output(output), _deviceSource(devices), _setVolume(setVolume),
      _selectedTag(0) {}

boost::shared_ptr<EqualiserController::Output> EqualiserController::playbackOutput(
    boost::shared_ptr<PlaybackController> const& playback) {
  return boost::make_shared<PlaybackOutput>(playback);
}

EqualiserController::DeviceSource EqualiserController::pulseDevices() {
  return [] { return PulseDeviceList::list(); };
}

void EqualiserController::start() {
  setupOutputs();
  // Asked after the device is selected, because the volume read is that device's own. Only when it
  // has none is the stored volume used, or 100 if nothing is stored.
  if (_output->resetVolume()) return;
  float const volume = static_cast<float>(_settings.numberForKey(kVolumeKey).value_or(100.0));
  if (_setVolume) _setVolume(volume);
}

void EqualiserController::setupOutputs() {
  _devices = _deviceSource ? _deviceSource() : std::vector<AudioDevice>();
  std::uint64_t selected = storedDevice(_settings);
  bool present = false;
  for (AudioDevice const& device : _devices) {
    if (device.id() == selected) {
      _output->selectDeviceId(selected);
      present = true;
    }
  }
  if (!present) {
    // The stored choice stays, so the device is chosen again once it is back.
    selected = 0;
    _output->selectDeviceId(0);
  }
  _menu.clear();
  _menu.push_back(MenuItem{QStringLiteral("Default Output"), 0});
  _selectedTag = 0;
  for (std::size_t i = 0; i < _devices.size(); ++i) {
    int const tag = static_cast<int>(i + 1);
    std::string const name = _devices[i].name();
    _menu.push_back(MenuItem{QString::fromUtf8(name.data(), static_cast<int>(name.size())), tag});
    // With devices 7 and 9 and 9 stored, the second item gets tag 2 and is selected; an absent or
    // zero choice leaves tag 0.
    if (selected != 0 && _devices[i].id() == selected) _selectedTag = tag;
  }
}

void EqualiserController::outputSelected(int tag) {
  // Tag 2 picks index 1 of the list; a tag outside it, such as -1, or 3 with two devices, changes
  // nothing.
  if (tag == 0) {
    setDeviceId(0);
  } else if (tag >= 1 && static_cast<std::size_t>(tag) <= _devices.size()) {
    setDeviceId(_devices[tag - 1].id());
  }
}

// Stores 0 as well, so picking the default replaces an absent device's remembered id, which a
// rebuild leaves alone.
void EqualiserController::setDeviceId(std::uint64_t id) {
  _output->selectDeviceId(id);
  _settings.setUnsigned(kSelectedOutputDeviceKey, id);
}

}  // namespace Tulk
