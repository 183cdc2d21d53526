/*
 * Drives EqualiserController with a recording output, a list of devices held by the fixture and a
 * temporary settings file. setupOutputs turns the devices and the stored id into a menu and
 * selects an output; outputSelected takes a menu tag, selects that device and stores its id. The
 * tests read the result from three sides: the menu, the ids the output received and the stored
 * value. The last test covers start, which may hand a stored volume to the callback.
 */
#include "gui/prefs/equaliser_controller.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "tests/gui/temp_settings.h"

namespace Tulk {
namespace {

// Keeps the selected ids in the order they arrive. hasVolume is the answer resetVolume gives,
// which decides whether start falls back on the stored volume.
class RecordingOutput : public EqualiserController::Output {
 public:
  void selectDeviceId(std::uint64_t id) override { selected.push_back(id); }
  bool resetVolume() override { return hasVolume; }
  std::vector<std::uint64_t> selected;
  bool hasVolume = true;
};

class EqualiserControllerTest : public ::testing::Test {
 protected:
  EqualiserControllerTest() : _output(boost::make_shared<RecordingOutput>()) {}

  std::unique_ptr<EqualiserController> controller() {
    // Both callbacks capture the fixture and use its members when called, so a test can change
    // _devices between two setupOutputs calls on one controller.
    return std::make_unique<EqualiserController>(
        _temp.settings(), _output, [this] { return _devices; }, [this](float volume) { _volumes.push_back(volume); });
  }

  std::vector<QString> titles(EqualiserController const& eq) {
    std::vector<QString> out;
    for (auto const& item : eq.menu()) out.push_back(item.title);
    return out;
  }

  // Declared before _settings, whose initialiser calls into it; members are initialised in
  // declaration order.
  TempSettings _temp;
  // The file underneath, as the other writers see it.
  SettingsFilePreferences* const _settings = &_temp.file();
  boost::shared_ptr<RecordingOutput> _output;
  std::vector<AudioDevice> _devices;
  std::vector<float> _volumes;
};

// Has a bit set above the low 32, so an id cut to 32 bits anywhere on the way would no longer
// compare equal.
std::uint64_t const kSpeakers = 0x0000000100000011ull;
std::uint64_t const kHeadset = 0x22;

TEST_F(EqualiserControllerTest, MenuFollowsTheDevicesAndTheStoredChoice) {
  struct Case {
    char const* name;
    std::vector<AudioDevice> devices;
    Json::Value stored;
    int selectedTag;
    std::uint64_t selectedOutput;
  };
  // Tag 0 with id 0 is the default output, and the device at index i has tag i + 1. The headset at
  // index 1 therefore gives tag 2, while a stored id that no device has gives tag 0.
  Case const cases[] = {
      {"no stored choice", {{kSpeakers, "Speakers"}, {kHeadset, "Headset"}}, Json::Value(), 0, 0},
      {"stored device present", {{kSpeakers, "Speakers"}, {kHeadset, "Headset"}}, Json::Value(Json::UInt64(kHeadset)), 2, kHeadset},
      {"stored device unplugged", {{kSpeakers, "Speakers"}}, Json::Value(Json::UInt64(kHeadset)), 0, 0},
      {"two entries with one id: the later one", {{kHeadset, "A"}, {kHeadset, "B"}}, Json::Value(Json::UInt64(kHeadset)), 2, kHeadset},
      {"no devices at all", {}, Json::Value(Json::UInt64(kSpeakers)), 0, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    _devices = c.devices;
    _settings->setValueForKey("SelectedOutputDevice", c.stored);
    // Cleared for each case, so the last id looked at below comes from this case's controller.
    _output->selected.clear();
    auto eq = controller();
    eq->setupOutputs();
    ASSERT_EQ(eq->menu().size(), c.devices.size() + 1);
    EXPECT_EQ(eq->menu()[0].title, "Default Output");
    for (std::size_t i = 0; i < c.devices.size(); ++i) EXPECT_EQ(eq->menu()[i + 1].tag, static_cast<int>(i + 1));
    EXPECT_EQ(eq->selectedTag(), c.selectedTag);
    ASSERT_FALSE(_output->selected.empty());
    // Only the last selection counts here; how many came before it is left open.
    EXPECT_EQ(_output->selected.back(), c.selectedOutput);
    // Rebuilding never changes what is stored.
    EXPECT_EQ(_settings->valueForKey("SelectedOutputDevice"), c.stored);
  }
}

TEST_F(EqualiserControllerTest, AnUnpluggedChoiceIsKeptAndComesBack) {
  _devices = {{kSpeakers, "Speakers"}, {kHeadset, "Headset"}};
  auto eq = controller();
  eq->setupOutputs();
  eq->outputSelected(2);
  EXPECT_EQ(_output->selected.back(), kHeadset);
  EXPECT_EQ(_settings->valueForKey("SelectedOutputDevice").asUInt64(), kHeadset);
  _devices = {{kSpeakers, "Speakers"}};
  eq->setupOutputs();
  EXPECT_EQ(eq->selectedTag(), 0);
  EXPECT_EQ(_output->selected.back(), 0u);
  // The headset returns in first place, so its tag is now 1 instead of 2: the choice is followed
  // by device id, not by menu position.
  _devices = {{kHeadset, "Headset"}, {kSpeakers, "Speakers"}};
  eq->setupOutputs();
  EXPECT_EQ(eq->selectedTag(), 1);
  EXPECT_EQ(_output->selected.back(), kHeadset);
}

TEST_F(EqualiserControllerTest, MenuChoicesByTag) {
  _devices = {{kSpeakers, "Speakers"}};
  auto eq = controller();
  eq->setupOutputs();
  eq->outputSelected(1);
  EXPECT_EQ(_settings->valueForKey("SelectedOutputDevice").asUInt64(), kSpeakers);
  eq->outputSelected(0);
  EXPECT_EQ(_settings->valueForKey("SelectedOutputDevice").asUInt64(), 0u);
  // The menu has tags 0 and 1 only. The tags 2 and -1 lie just outside it and must leave both this
  // count and the stored id unchanged.
  std::size_t const selections = _output->selected.size();
  // The list changed after the menu was built: an unknown tag does nothing.
  eq->outputSelected(2);
  eq->outputSelected(-1);
  EXPECT_EQ(_output->selected.size(), selections);
  EXPECT_EQ(_settings->valueForKey("SelectedOutputDevice").asUInt64(), 0u);
}

TEST_F(EqualiserControllerTest, StoredVolumeIsUsedOnlyWhenTheOutputHasNone) {
  _settings->setValueForKey("volume", Json::Value(37.0));
  // The controller is a temporary that is gone after this statement, so start has to deliver a
  // volume before it returns.
  controller()->start();
  EXPECT_TRUE(_volumes.empty());
  _output->hasVolume = false;
  controller()->start();
  // Comparing the whole vector shows that exactly one volume has arrived in both starts together.
  EXPECT_EQ(_volumes, std::vector<float>{37.0f});
  _settings->setValueForKey("volume", Json::Value());
  controller()->start();
  // With no stored volume, start passes 100.
  EXPECT_EQ(_volumes.back(), 100.0f);
}

}  // namespace
}  // namespace Tulk
