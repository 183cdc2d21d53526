// The equaliser window's logic: the output-device menu ("Default Output"
// first, tag 0, then one item per device with its 1-based position as tag),
// carrying a choice to the audio output and remembering it under
// "SelectedOutputDevice" (the 64-bit device id, 0 for the default output),
// and the start-up volume for an output whose own volume cannot be read.
//
// A stored device that is absent now is not forgotten: the menu shows
// "Default Output" and the output follows the system default until the
// device is back, when the next rebuild of the menu selects it again.
//
// Thread safety: GUI thread only. The settings outlive the controller.
#ifndef TULK_GUI_PREFS_EQUALISER_CONTROLLER_H_
#define TULK_GUI_PREFS_EQUALISER_CONTROLLER_H_

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include <boost/shared_ptr.hpp>

#include "core/contracts/audio_device.h"

namespace Tulk {

class PlaybackController;
class SettingsObserver;

class EqualiserController {
 public:
  // What the controller asks of the audio output.
  class Output {
   public:
    virtual ~Output() {}
    // 0 follows the system's default output.
    virtual void selectDeviceId(std::uint64_t id) = 0;
    // Reads the device's own volume into the volume slider; false when it
    // has none that can be read.
    virtual bool resetVolume() = 0;
  };

  struct MenuItem {
    QString title;
    int tag;
  };

  typedef std::function<std::vector<AudioDevice>()> DeviceSource;
  // Sets the volume slider (0 to 100) and the output volume from it.
  typedef std::function<void(float)> VolumeSetter;

  EqualiserController(SettingsObserver& settings, boost::shared_ptr<Output> const& output,
                      DeviceSource const& devices, VolumeSetter const& setVolume);

  // The process's own: the PulseAudio device list and the playback
  // controller's output.
  static boost::shared_ptr<Output> playbackOutput(
      boost::shared_ptr<PlaybackController> const& playback);
  static DeviceSource pulseDevices();

  // Start-up: the menu, then the volume of an output that has none.
  void start();
  // Rebuilds the device list and the menu and applies the stored choice.
  void setupOutputs();
  // The user chose the menu item with that tag.
  void outputSelected(int tag);
  // Selects the output and stores the choice.
  void setDeviceId(std::uint64_t id);

  std::vector<AudioDevice> const& devices() const { return _devices; }
  std::vector<MenuItem> const& menu() const { return _menu; }
  int selectedTag() const { return _selectedTag; }

 private:
  SettingsObserver& _settings;
  boost::shared_ptr<Output> _output;
  DeviceSource _deviceSource;
  VolumeSetter _setVolume;
  std::vector<AudioDevice> _devices;
  std::vector<MenuItem> _menu;
  int _selectedTag;
};

}  // namespace Tulk

#endif  // TULK_GUI_PREFS_EQUALISER_CONTROLLER_H_
