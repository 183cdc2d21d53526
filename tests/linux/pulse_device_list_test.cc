/*
 * Checks how PulseDeviceList turns sinks and ports into entries, packs a sink name and a port name
 * into one number, and finds an entry again from that number. The first three tests work on
 * hand-made PulseSink values and need no sound server. The fourth starts a PrivateServer, so it
 * can change the default sink without disturbing the server of the environment. The last one uses
 * an address where no server listens.
 */
#include "core/linux/pulse_device_list.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/linux/pulse_test_support.h"

namespace Tulk {
namespace {

using namespace TulkTest;

TEST(PulseDeviceListTest, SinksAndPortsBecomeEntries) {
  PulseSink card{"alsa_output.pci", "Built-in Audio",
                 {{"analog-output-speaker", "Speakers"}, {"analog-output-headphones", "Headphones"}}};
  PulseSink usb{"alsa_output.usb", "USB DAC", {}};
  // A sink with an empty name gives no entry: two ports of the card plus one entry for the DAC
  // make the three expected below.
  PulseSink nameless{"", "Broken", {}};
  std::vector<PulseDeviceEntry> entries = PulseDeviceList::entriesFor({card, usb, nameless});
  ASSERT_EQ(3u, entries.size());

  // A sink with two ports: two entries, no entry for the sink alone; the ids
  // differ only in the port's high half.
  EXPECT_EQ("Built-in Audio (Speakers)", entries[0].name);
  EXPECT_EQ("Built-in Audio (Headphones)", entries[1].name);
  EXPECT_EQ(PulseDeviceList::devicePart(entries[0].id), PulseDeviceList::devicePart(entries[1].id));
  EXPECT_NE(PulseDeviceList::sourcePart(entries[0].id), PulseDeviceList::sourcePart(entries[1].id));
  // A zero half means no port, as the DAC's entry shows, so a real port has to give something
  // else.
  EXPECT_NE(0u, PulseDeviceList::sourcePart(entries[0].id));
  EXPECT_EQ("analog-output-headphones", entries[1].portName);

  // A sink without ports: its plain name and a device id with no port half.
  EXPECT_EQ("USB DAC", entries[2].name);
  EXPECT_EQ(0u, PulseDeviceList::sourcePart(entries[2].id));
  EXPECT_EQ(PulseDeviceList::idForName("alsa_output.usb"), entries[2].id);

  EXPECT_TRUE(PulseDeviceList::entriesFor({}).empty());
}

TEST(PulseDeviceListTest, IdsComeFromNamesAlone) {
  // Fixed values: a stored choice must keep meaning the same sink in every
  // later run and build.
  EXPECT_EQ(0x811c9dc5u, PulseDeviceList::idForName(""));
  // The 32-bit FNV-1a hash of one byte: 0x811c9dc5 xor 0x61, times 0x01000193, cut to 32 bits.
  EXPECT_EQ(0xe40c292cu, PulseDeviceList::idForName("a"));
  EXPECT_NE(PulseDeviceList::idForName("tulk_a"), PulseDeviceList::idForName("tulk_b"));
  unsigned long long id = PulseDeviceList::deviceId("sink", "port");
  EXPECT_EQ(PulseDeviceList::idForName("sink"), PulseDeviceList::devicePart(id));
  EXPECT_EQ(PulseDeviceList::idForName("port"), PulseDeviceList::sourcePart(id));
}

TEST(PulseDeviceListTest, FindMatchesTheDeviceAndItsPort) {
  PulseSink card{"card", "Card", {{"speaker", "Speakers"}, {"headphones", "Headphones"}}};
  std::vector<PulseDeviceEntry> entries = PulseDeviceList::entriesFor({card});
  PulseDeviceEntry found;
  ASSERT_TRUE(PulseDeviceList::find(entries, PulseDeviceList::deviceId("card", "headphones"), &found));
  // The speaker entry comes first, so a match on the sink half alone would give the wrong port
  // here.
  EXPECT_EQ("headphones", found.portName);
  // The sink as a whole: found, with no port to switch.
  ASSERT_TRUE(PulseDeviceList::find(entries, PulseDeviceList::deviceId("card", ""), &found));
  EXPECT_EQ("card", found.sinkName);
  // Both entries carry a port and found still held "headphones", so find has to clear the port
  // name itself.
  EXPECT_EQ("", found.portName);
  // A known sink with an unknown port is a miss; find does not fall back to the whole sink.
  EXPECT_FALSE(PulseDeviceList::find(entries, PulseDeviceList::deviceId("card", "line"), &found));
  EXPECT_FALSE(PulseDeviceList::find(entries, PulseDeviceList::deviceId("other", ""), &found));
}

TEST(PulseDeviceListTest, ListsTheServersSinksAndItsDefault) {
  PrivateServer server({"list_first", "list_second"});
  std::vector<PulseDeviceEntry> entries = PulseDeviceList::entries(server.address());
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ("list_first", entries[0].sinkName);
  EXPECT_EQ(PulseDeviceList::idForName("list_first"), entries[0].id);
  EXPECT_FALSE(entries[0].name.empty());
  std::vector<AudioDevice> devices = PulseDeviceList::list(server.address());
  ASSERT_EQ(2u, devices.size());
  EXPECT_EQ(entries[1].id, devices[1].id());
  EXPECT_EQ(entries[1].name, devices[1].name());
  EXPECT_EQ(PulseDeviceList::idForName("list_first"), PulseDeviceList::defaultOutput(server.address()));
  // pactl returns after the command has exited, so the next query already sees the new default.
  pactl(server.address(), "set-default-sink list_second");
  EXPECT_EQ(PulseDeviceList::idForName("list_second"), PulseDeviceList::defaultOutput(server.address()));
}

TEST(PulseDeviceListTest, NoServerGivesNothing) {
  std::string const nowhere = "unix:/nonexistent/tulk/native";
  EXPECT_TRUE(PulseDeviceList::list(nowhere).empty());
  EXPECT_TRUE(PulseDeviceList::entries(nowhere).empty());
  // Zero is the answer for no default output.
  EXPECT_EQ(0u, PulseDeviceList::defaultOutput(nowhere));
}

}  // namespace
}  // namespace Tulk
