// One entry of the audio output devices offered to the user.
//
// The id packs two platform ids: the device in the low 32 bits and one of its
// output data sources (speakers, headphones, ...) in the high 32 bits, 0 there
// for a device without sources. The id 0 as a whole stands for "follow the
// system's default output"; it is what the "SelectedOutputDevice" preference
// holds until the user picks a device.
//
// A plain value type; copies are independent.
#ifndef TULK_CORE_CONTRACTS_AUDIO_DEVICE_H_
#define TULK_CORE_CONTRACTS_AUDIO_DEVICE_H_

#include <cstdint>
#include <string>

namespace Tulk {

class AudioDevice {
 public:
  AudioDevice(uint64_t id, std::string const& name) : _id(id), _name(name) {}

  uint64_t id() const { return _id; }
  // For a data source: the device's name followed by " (", the source's name
  // and ")".
  std::string name() const { return _name; }

 private:
  uint64_t _id;
  std::string _name;
};

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_AUDIO_DEVICE_H_
