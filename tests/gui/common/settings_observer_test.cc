// The interface's settings object: an observer runs at once, then on the
// GUI thread after each change of its own key's value, whichever thread
// wrote it, and no longer once its context is gone; the typed reads take a
// value of the wrong kind as unset, through the core's IPreferences too.
#include "gui/common/settings_observer.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>
#include <json/json.h>

#include "core/contracts/i_preferences.h"
#include "core/contracts/settings_keys.h"
#include "gui/common/gui_connection.h"
#include "tests/gui/temp_settings.h"

namespace Tulk {
namespace {

TEST(SettingsObserverTest, ObserversRunOnTheGuiThreadForChangesOfTheirOwnKey) {
  TempSettings temp;
  SettingsObserver& settings = temp.settings();
  QThread* const gui = QThread::currentThread();
  std::vector<long> seen;
  auto context = std::make_unique<QObject>();
  settings.observe(kVolumeKey, context.get(), [&] {
    EXPECT_EQ(QThread::currentThread(), gui);
    seen.push_back(settings.integerForKey(kVolumeKey));
  });
  EXPECT_EQ(seen, std::vector<long>{0}) << "once at once, with the current value";

  int changes = 0;
  auto const counting =
      connectOnGuiThread(settings.changedConnector(), nullptr, [&changes] { ++changes; });
  auto settle = [&](int expected) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == expected; }, 20000));
  };
  settings.setIntegerForKey(kVolumeKey, 40);
  settings.setBool(kShuffleKey, true);
  settle(2);
  EXPECT_EQ(seen, (std::vector<long>{0, 40})) << "another key's change calls nothing";

  std::thread([&] { temp.file().setIntegerForKey(kVolumeKey, 70); }).join();
  EXPECT_EQ(seen.size(), 2u) << "never inside the writer's call";
  settle(3);
  EXPECT_EQ(seen, (std::vector<long>{0, 40, 70}));

  context.reset();
  settings.setIntegerForKey(kVolumeKey, 10);
  settle(4);
  EXPECT_EQ(seen.size(), 3u) << "the context is gone";
}

TEST(SettingsObserverTest, AnObserverIsLetGoWithItsContext) {
  TempSettings temp;
  SettingsObserver& settings = temp.settings();
  int changes = 0;
  auto const counting =
      connectOnGuiThread(settings.changedConnector(), nullptr, [&changes] { ++changes; });
  // What the observers hold: gone with their context, not kept until the
  // settings object goes.
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> const watched = held;
  auto first = std::make_unique<QObject>();
  auto second = std::make_unique<QObject>();
  auto third = std::make_unique<QObject>();
  std::vector<std::string> calls;
  settings.observe(kVolumeKey, first.get(), [held, &calls] { calls.push_back("first"); });
  // An observer that ends another's context while the observers run: the
  // ones after it still run, the ended one does not.
  settings.observe(kVolumeKey, second.get(), [&] {
    calls.push_back("second");
    if (settings.integerForKey(kVolumeKey) == 40) third.reset();
  });
  settings.observe(kVolumeKey, third.get(), [held, &calls] { calls.push_back("third"); });
  settings.observe(kVolumeKey, nullptr, [&calls] { calls.push_back("fourth"); });
  held.reset();
  calls.clear();

  settings.setIntegerForKey(kVolumeKey, 40);
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 1; }, 20000));
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "fourth"}));
  EXPECT_FALSE(watched.expired()) << "the first observer still lives";

  first.reset();
  EXPECT_TRUE(watched.expired()) << "both observers holding it have gone with their contexts";
  calls.clear();
  settings.setIntegerForKey(kVolumeKey, 50);
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 2; }, 20000));
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "fourth"}));
}

TEST(SettingsObserverTest, AValueOfTheWrongKindReadsAsUnset) {
  TempSettings temp;
  SettingsObserver& settings = temp.settings();
  Json::Value defaults(Json::objectValue);
  defaults[kShowVolumeKey] = true;
  defaults[kAlbumCellSizeKey] = 100;
  temp.file().registerDefaults(defaults);
  Json::Value const object(Json::objectValue);
  for (char const* key : {kShowVolumeKey, kAlbumCellSizeKey, kSelectedOutputDeviceKey,
                          kEqualiserPreampKey, kVisualThemeKey, kHiddenColumnsKey}) {
    settings.setValue(key, object);
  }
  IPreferences& core = settings;
  EXPECT_TRUE(core.boolForKey(kShowVolumeKey)) << "the registered default";
  EXPECT_EQ(core.integerForKey(kAlbumCellSizeKey), 100);
  EXPECT_FALSE(settings.unsignedForKey(kSelectedOutputDeviceKey));
  EXPECT_FALSE(settings.numberForKey(kEqualiserPreampKey));
  EXPECT_FALSE(settings.stringForKey(kVisualThemeKey));
  EXPECT_EQ(settings.listForKey(kHiddenColumnsKey), Json::Value(Json::arrayValue));
  // The user's value stays in the file until the program stores another.
  EXPECT_EQ(temp.file().valueForKey(kSelectedOutputDeviceKey), object);

  settings.setUnsigned(kSelectedOutputDeviceKey, 0x100000011ull);
  settings.setNumber(kEqualiserPreampKey, -2.5);
  core.setIntegerForKey(kAlbumCellSizeKey, 150);
  EXPECT_EQ(settings.unsignedForKey(kSelectedOutputDeviceKey).value_or(0), 0x100000011ull);
  EXPECT_EQ(settings.numberForKey(kEqualiserPreampKey).value_or(0.0), -2.5);
  EXPECT_EQ(settings.integerForKey(kAlbumCellSizeKey), 150);
}

}  // namespace
}  // namespace Tulk
