// The sound server's outputs as device entries. Each sink is a device and
// each of its ports a data source. Ids are made from the server's names of
// sinks and ports (the device in the low 32 bits, the port in the high 32
// bits, 0 there for a sink without ports), so a stored choice stays valid
// across restarts of the sound server and of the program.
//
// Thread safety: the functions keep no state; list and defaultOutput open a
// connection of their own for each call and may run on any thread.
#ifndef TULK_CORE_LINUX_PULSE_DEVICE_LIST_H_
#define TULK_CORE_LINUX_PULSE_DEVICE_LIST_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/contracts/audio_device.h"

struct pa_sink_info;

namespace Tulk {

// A sink as the server reports it.
struct PulseSink {
  struct Port {
    std::string name;
    std::string description;
  };
  std::string name;         // the server's stable name
  std::string description;  // what the user sees
  std::vector<Port> ports;
};

// One entry of the output list.
struct PulseDeviceEntry {
  unsigned long long id;
  std::string name;      // display name
  std::string sinkName;  // the sink to play on
  std::string portName;  // its port to select; empty for the sink as a whole
};

class PulseDeviceList {
 public:
  // The 32-bit id of a sink or port name; never 0.
  static std::uint32_t idForName(std::string const& name);
  static unsigned long long deviceId(std::string const& sinkName, std::string const& portName);
  static std::uint32_t devicePart(unsigned long long id) { return static_cast<std::uint32_t>(id); }
  static std::uint32_t sourcePart(unsigned long long id) {
    return static_cast<std::uint32_t>(id >> 32);
  }

  // The entries of the sinks, in their order: one per port, named
  // "<sink> (<port>)", or one for a sink without ports, named after it.
  static std::vector<PulseDeviceEntry> entriesFor(std::vector<PulseSink> const& sinks);
  // The entry with that id, if any: the id's port must match when it has one.
  static bool find(std::vector<PulseDeviceEntry> const& entries, unsigned long long id,
                   PulseDeviceEntry* found);

  // Asks the server (empty: the default one, else a server address) for its
  // sinks and the name of its default sink. False when it cannot be reached.
  static bool query(std::string const& server, std::vector<PulseSink>* sinks,
                    std::string* defaultSinkName);

  // The sink of a server's answer.
  static PulseSink sinkFromInfo(pa_sink_info const& info);

  // The output list; empty when the server cannot be reached.
  static std::vector<PulseDeviceEntry> entries(std::string const& server = std::string());
  // The same as the devices the equaliser window offers.
  static std::vector<AudioDevice> list(std::string const& server = std::string());
  // The id of the default sink; else the first entry's id; else 0.
  static unsigned long long defaultOutput(std::string const& server = std::string());
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_PULSE_DEVICE_LIST_H_
