/*
 * Pins how a settings store that keeps its values in a JSON file answers reads, stores changes and
 * writes them to disk. Reads look at two layers, values stored in the file and defaults registered
 * at run time, and the typed reads convert or reject what they find. Changes go out to the file
 * apart from the call that makes them, so a test that looks at the disk first calls flush() or
 * lets the store's scope end. A second store opened on the same path then shows what really was
 * saved. The later tests swap in a slow file writer and run several threads to check that callers
 * do not wait and that no change is lost.
 */
#include "core/linux/settings_file_preferences.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <json/reader.h>

#include "core/base/json_parser.h"
#include "core/base/main_queue.h"
#include "tests/linux/test_helpers.h"

namespace Tulk {
namespace {

// Entries of the program's registered defaults table, as start-up registers
// them (booleans, integers and a string among them).
Json::Value registeredTable() {
  // Later tests compare with 100, 500 and "ThemeCocoa" literally, so a changed entry here must be
  // changed there as well.
  Json::Value table(Json::objectValue);
  table["volume"] = 100;
  table["ShowIconsInStatusBar"] = true;
  table["PressingBackRewindsSong"] = true;
  table["ShowLastDaysCount"] = 14;
  table["ShowLastItemsCount"] = 500;
  table["VisualTheme"] = "ThemeCocoa";
  return table;
}

// Parses the file with jsoncpp directly, not through the store under test, so a check sees the
// bytes on disk rather than values held in memory. A missing or malformed file fails the calling
// test through EXPECT_TRUE but does not stop it, since ASSERT macros cannot be used in a function
// that returns a value.
Json::Value readJsonFile(std::string const& path) {
  std::ifstream in(path);
  Json::CharReaderBuilder builder;
  Json::Value root;
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
  return root;
}

// Gives bare names, one level deep, in no particular order; callers therefore compare only the
// count or a list of one name. A folder that does not exist makes directory_iterator throw, so
// something must have been written or created there first.
std::vector<std::string> filesIn(std::string const& folder) {
  std::vector<std::string> names;
  for (auto const& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// GoogleTest builds a new fixture object for each test, so the scratch folder member is not shared
// between tests. Tests that plant a file of their own first create the Tulk folder; the others
// leave that to the store's first write.
class SettingsFilePreferencesTest : public ::testing::Test {
 protected:
  std::string settingsPath() const { return _scratch.file("Tulk/settings.json"); }

  Testing::ScratchFolder _scratch;
};

TEST_F(SettingsFilePreferencesTest, UnsetAndUnregisteredKeysReadAsZeroAndFalse) {
  SettingsFilePreferences preferences(settingsPath());
  preferences.registerDefaults(registeredTable());
  // None of these names is in registeredTable(), so neither a stored value nor a default can
  // answer for them.
  for (char const* key : {"shuffle", "repeat", "BufferSizeMillisecs",
                          "LocalMusicDisabled", ""}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(preferences.integerForKey(key), 0);
    EXPECT_FALSE(preferences.boolForKey(key));
    EXPECT_TRUE(preferences.valueForKey(key).isNull());
  }
  // Reading makes no file.
  EXPECT_FALSE(std::filesystem::exists(settingsPath()));
}

// Follows one key through both layers: 500 from the defaults, 25 once stored, still 25 after
// registering again, and 500 once more when a null value removes the stored one.
TEST_F(SettingsFilePreferencesTest, RegisteredDefaultsApplyUntilAValueIsStored) {
  SettingsFilePreferences preferences(settingsPath());
  preferences.registerDefaults(registeredTable());
  EXPECT_TRUE(preferences.boolForKey("PressingBackRewindsSong"));
  EXPECT_EQ(preferences.integerForKey("ShowLastItemsCount"), 500);
  EXPECT_EQ(preferences.integerForKey("volume"), 100);
  EXPECT_EQ(preferences.valueForKey("VisualTheme").asString(), "ThemeCocoa");

  // A stored value wins, also a stored 0 over a registered true.
  preferences.setIntegerForKey("PressingBackRewindsSong", 0);
  preferences.setIntegerForKey("ShowLastItemsCount", 25);
  EXPECT_FALSE(preferences.boolForKey("PressingBackRewindsSong"));
  EXPECT_EQ(preferences.integerForKey("ShowLastItemsCount"), 25);

  // Registering again (the next start) does not override stored values.
  preferences.registerDefaults(registeredTable());
  EXPECT_EQ(preferences.integerForKey("ShowLastItemsCount"), 25);

  // Removing the stored value brings the registered default back.
  preferences.setValueForKey("ShowLastItemsCount", Json::Value());
  EXPECT_EQ(preferences.integerForKey("ShowLastItemsCount"), 500);
}

// A flag is written as the integer 1 or 0, and boolForKey takes any number but zero as true. That
// is why -1, a third state of "repeat", reads as true while integerForKey still tells it apart
// from 1.
TEST_F(SettingsFilePreferencesTest, BooleansAreStoredAsIntegers) {
  SettingsFilePreferences preferences(settingsPath());
  preferences.setIntegerForKey("shuffle", 1);
  EXPECT_TRUE(preferences.boolForKey("shuffle"));
  EXPECT_EQ(preferences.integerForKey("shuffle"), 1);
  preferences.setIntegerForKey("shuffle", 0);
  EXPECT_FALSE(preferences.boolForKey("shuffle"));
  preferences.setIntegerForKey("repeat", -1);  // repeat one song
  EXPECT_EQ(preferences.integerForKey("repeat"), -1);
  EXPECT_TRUE(preferences.boolForKey("repeat"));
}

TEST_F(SettingsFilePreferencesTest, ValuesOfOtherKindsConvertWithoutFailing) {
  struct Case {
    char const* label;
    Json::Value value;
    long integer;
    bool boolean;
  };
  // Converting a double outside the range of long to long is undefined in C++, so the reader has
  // to check the range before it converts.
  double const huge = 1e300;
  // The integer is cut towards zero (2.9 gives 2, -2.9 gives -2), but the boolean comes from the
  // number itself: 0.25 gives integer 0 and still true. 1 << 63 is 9223372036854775808, one more
  // than the largest signed 64-bit integer, so its integer is 0 and its boolean true. Texts, also
  // numeric ones, and containers give 0 and false.
  std::vector<Case> const cases = {
      {"true", Json::Value(true), 1, true},
      {"false", Json::Value(false), 0, false},
      {"fraction", Json::Value(2.9), 2, true},
      {"small fraction", Json::Value(0.25), 0, true},
      {"negative fraction", Json::Value(-2.9), -2, true},
      // Beyond 64 bits a number is no setting's: read as unset.
      {"huge", Json::Value(huge), 0, false},
      {"huge negative", Json::Value(-huge), 0, false},
      // An unsigned integer beyond long is still a number, not an integer.
      {"beyond int64", Json::Value(Json::UInt64(1) << 63), 0, true},
      {"int64 limits", Json::Value(std::numeric_limits<Json::Int64>::min()),
       std::numeric_limits<long>::min(), true},
      {"string", Json::Value("ThemeModernDark"), 0, false},
      {"numeric string", Json::Value("12"), 0, false},
      {"array", Json::Value(Json::arrayValue), 0, false},
      {"object", Json::Value(Json::objectValue), 0, false},
  };
  for (bool registered : {false, true}) {
    Testing::LogCapture log;
    SettingsFilePreferences preferences(settingsPath());
    for (Case const& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (registered ? " registered" : " stored"));
      if (registered) {
        Json::Value table(Json::objectValue);
        table[c.label] = c.value;
        preferences.registerDefaults(table);
      } else {
        preferences.setValueForKey(c.label, c.value);
      }
      EXPECT_EQ(preferences.integerForKey(c.label), c.integer);
      EXPECT_EQ(preferences.boolForKey(c.label), c.boolean);
    }
  }
}

// A key of each kind the program stores, with and without a registered
// default, read through the typed read its readers use (as JSON; none is
// null), and what that read gives while the key is unset.
struct KindCase {
  char const* key;
  // Picks the typed read that typedRead() makes for the key.
  SettingKind kind;
  // The registered default if the key has one, otherwise what its typed read gives for nothing:
  // false, 0, an empty list, or null for the reads that return an optional.
  Json::Value unset;
};

// Brings the differently typed reads to one JSON type so that a single comparison serves all
// kinds. An empty optional becomes null, which cannot be mistaken for a value such as 0 or an
// empty text.
Json::Value typedRead(SettingsFilePreferences const& preferences, KindCase const& c) {
  switch (c.kind) {
    case SettingKind::kBoolean:
      return Json::Value(preferences.boolForKey(c.key));
    case SettingKind::kInteger:
      // jsoncpp's == compares the types before the values, so a signed 100 differs from an
      // unsigned 100. The casts here and below must match the types used in the expected values.
      return Json::Value(static_cast<Json::Int64>(preferences.integerForKey(c.key)));
    case SettingKind::kUnsigned: {
      boost::optional<std::uint64_t> const value = preferences.unsignedForKey(c.key);
      return value ? Json::Value(static_cast<Json::UInt64>(*value)) : Json::Value();
    }
    case SettingKind::kNumber: {
      boost::optional<double> const value = preferences.numberForKey(c.key);
      return value ? Json::Value(*value) : Json::Value();
    }
    case SettingKind::kText: {
      boost::optional<std::string> const value = preferences.stringForKey(c.key);
      return value ? Json::Value(*value) : Json::Value();
    }
    case SettingKind::kList:
      return preferences.listForKey(c.key);
    case SettingKind::kObject:
      return preferences.valueForKey(c.key);
  }
  // Every case above returns, so this serves only a kind that has no case.
  return Json::Value();
}

TEST_F(SettingsFilePreferencesTest, AValueOfAnotherKindReadsAsUnsetAndIsLoggedOnce) {
  using K = SettingKind;
  // Builds [["artist", true]]: an outer list with one inner list, which is then filled in place.
  Json::Value sortOrder(Json::arrayValue);
  sortOrder.append(Json::Value(Json::arrayValue));
  sortOrder[0].append("artist");
  sortOrder[0].append(true);
  // Two more defaults, so that the boolean, integer, text and list kinds each have one key with a
  // default and one without. The unsigned and number kinds are tried without one only.
  Json::Value table = registeredTable();
  table["ShowVolume"] = true;
  table["sortDescriptors"] = sortOrder;
  std::vector<KindCase> const keys = {
      {"ShowVolume", K::kBoolean, Json::Value(true)},
      {"statusbarMode", K::kBoolean, Json::Value(false)},
      {"volume", K::kInteger, Json::Value(Json::Int64(100))},
      {"RunCount", K::kInteger, Json::Value(Json::Int64(0))},
      {"SelectedOutputDevice", K::kUnsigned, Json::Value()},
      {"eq3", K::kNumber, Json::Value()},
      {"VisualTheme", K::kText, Json::Value("ThemeCocoa")},
      {"GoogleMusicHost", K::kText, Json::Value()},
      {"sortDescriptors", K::kList, sortOrder},
      {"HiddenColumns", K::kList, Json::Value(Json::arrayValue)},
  };
  // Each value as the file holds it, what the log calls it, and the kinds
  // it is wrong for.
  struct Wrong {
    char const* json;
    // The words expected in the log line between "holds" and "where".
    char const* found;
    std::vector<SettingKind> wrongFor;
  };
  // The kinds that the keys above use; kObject is left out because no key here has it.
  std::vector<SettingKind> const all = {K::kBoolean, K::kInteger, K::kUnsigned,
                                        K::kNumber,  K::kText,    K::kList};
  // Booleans and integers accept each other, so 7 is not wrong for a boolean nor true for an
  // integer, yet true is wrong for the unsigned and number kinds. -1 suits an integer or a number
  // but not an unsigned. 18446744073709551616 is 2 to the 64th, one more than the largest unsigned
  // 64-bit integer. An explicit null in the file counts as a wrong value and is logged, unlike a
  // key that is absent.
  std::vector<Wrong> const wrongs = {
      {R"({"name": "ThemeCocoa", "volume": 5})", "an object", all},
      {R"(["ThemeCocoa", 5])", "a list",
       {K::kBoolean, K::kInteger, K::kUnsigned, K::kNumber, K::kText}},
      {R"("12")", "a text", {K::kBoolean, K::kInteger, K::kUnsigned, K::kNumber, K::kList}},
      {"7", "the number 7", {K::kText, K::kList}},
      {"-1", "the number -1", {K::kUnsigned, K::kText, K::kList}},
      {"true", "a boolean", {K::kUnsigned, K::kNumber, K::kText, K::kList}},
      {"null", "null", all},
      {"1e300", "a number beyond the 64-bit range", all},
      {"-1e300", "a number beyond the 64-bit range", all},
      {"18446744073709551616", "a number beyond the 64-bit range", all},
  };
  for (Wrong const& wrong : wrongs) {
    SCOPED_TRACE(wrong.json);
    // Each value starts from an empty folder, so nothing that the previous round wrote can answer
    // for it.
    std::filesystem::remove_all(_scratch.file("Tulk"));
    std::filesystem::create_directories(_scratch.file("Tulk"));
    // Every key holds the value at once, beside a value of the user's own.
    std::string content = "{\"UserNote\": \"kept\"";
    // The comma comes first because UserNote already opens the object. For the value 7 the text
    // goes on with "ShowVolume": 7, then "statusbarMode": 7, and so on.
    for (KindCase const& c : keys) content += ",\n  \"" + std::string(c.key) + "\": " + wrong.json;
    content += "\n}\n";
    { std::ofstream(settingsPath()) << content; }

    // Set up before the store, so that a line logged while the file loads would count against the
    // total below as well.
    Testing::LogCapture log;
    SettingsFilePreferences preferences(settingsPath());
    preferences.registerDefaults(table);
    std::vector<std::string> misfits;
    for (KindCase const& c : keys) {
      SCOPED_TRACE(c.key);
      bool const isWrong = std::find(wrong.wrongFor.begin(), wrong.wrongFor.end(), c.kind) !=
                           wrong.wrongFor.end();
      // Where the kind accepts the value, the read gives that value and not c.unset, so such a key
      // is left out.
      if (!isWrong) continue;
      misfits.push_back(c.key);
      // The second read must give the same answer without another log line; the line count below
      // would show one.
      for (int round = 0; round < 2; ++round) EXPECT_EQ(typedRead(preferences, c), c.unset);
      // The untyped read gives the registered default in its place too.
      if (table.isMember(c.key)) EXPECT_EQ(preferences.valueForKey(c.key), table[c.key]);
    }

    // One line per key, naming it and what it holds, however often read.
    std::vector<std::string> const lines = log.lines();
    // Covers the untyped reads too: had valueForKey logged a line of its own for a key, there
    // would be more lines than misfits.
    EXPECT_EQ(lines.size(), misfits.size());
    for (std::string const& key : misfits) {
      SCOPED_TRACE(key);
      // The quotes make the key match as a whole, and the closing " where" does the same for the
      // description, so "the number 7" would not match a line about the number 70.
      auto const named = std::count_if(lines.begin(), lines.end(), [&](std::string const& line) {
        return line.find("\"" + key + "\" holds " + wrong.found + " where") != std::string::npos;
      });
      EXPECT_EQ(named, 1);
    }

    // Reading wrote nothing; the next change keeps the user's other values
    // and the wrong ones it does not replace.
    std::ifstream in(settingsPath());
    // Compares the raw text, not parsed JSON, so even a rewrite that only changed the spacing
    // would show.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              content);
    preferences.setIntegerForKey("RunCount", 3);
    EXPECT_EQ(preferences.integerForKey("RunCount"), 3);
    preferences.flush();
    Json::Value const stored = readJsonFile(settingsPath());
    EXPECT_EQ(stored["UserNote"], Json::Value("kept"));
    EXPECT_EQ(stored["RunCount"], Json::Value(3));
    Json::Value original;
    // The expected values come from parsing the same text, so each wrong value has to survive
    // being loaded and written again. Without a parsed original there is nothing to compare, hence
    // the ASSERT.
    ASSERT_TRUE(Base::parseJson(content, &original));
    for (KindCase const& c : keys)
      if (std::string(c.key) != "RunCount") EXPECT_EQ(stored[c.key], original[c.key]) << c.key;
  }
}

// A number stored over a boolean default, or a boolean over a number, is a usable value and not a
// misfit: it is returned as stored, is converted by the typed reads, and logs nothing.
TEST_F(SettingsFilePreferencesTest, BooleansAndNumbersStandForEachOtherBesideADefault) {
  SettingsFilePreferences preferences(settingsPath());
  preferences.registerDefaults(registeredTable());
  Testing::LogCapture log;
  preferences.setValueForKey("ShowIconsInStatusBar", Json::Value(0));
  preferences.setValueForKey("volume", Json::Value(true));
  preferences.setValueForKey("ShowLastDaysCount", Json::Value(2.5));
  EXPECT_EQ(preferences.valueForKey("ShowIconsInStatusBar"), Json::Value(0));
  EXPECT_FALSE(preferences.boolForKey("ShowIconsInStatusBar"));
  EXPECT_EQ(preferences.valueForKey("volume"), Json::Value(true));
  EXPECT_EQ(preferences.integerForKey("volume"), 1);
  EXPECT_EQ(preferences.integerForKey("ShowLastDaysCount"), 2);
  // value_or makes an empty optional fail the comparison instead of being dereferenced.
  EXPECT_EQ(preferences.numberForKey("ShowLastDaysCount").value_or(0), 2.5);
  // A key without a default gives its stored value as it is.
  preferences.setValueForKey("HiddenColumns", Json::Value("genre"));
  EXPECT_EQ(preferences.valueForKey("HiddenColumns"), Json::Value("genre"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsFilePreferencesTest, ValuesSurviveANewInstanceButDefaultsAreNotStored) {
  {
    SettingsFilePreferences preferences(settingsPath());
    preferences.registerDefaults(registeredTable());
    preferences.setIntegerForKey("BufferSizeMillisecs", 4000);
    // The result is 30064771114, which needs more than 32 bits, so an integer cut short on its way
    // through the file would show up when it is read back.
    preferences.setIntegerForKey("SelectedOutputDevice",
                                 (long(7) << 32) | 42);  // source 7, device 42
    preferences.setIntegerForKey("shuffle", 1);
    preferences.setValueForKey("VisualTheme", "ThemeModernDark");
  }
  SettingsFilePreferences reopened(settingsPath());
  EXPECT_EQ(reopened.integerForKey("BufferSizeMillisecs"), 4000);
  EXPECT_EQ(reopened.integerForKey("SelectedOutputDevice"), (long(7) << 32) | 42);
  EXPECT_TRUE(reopened.boolForKey("shuffle"));
  EXPECT_EQ(reopened.valueForKey("VisualTheme").asString(), "ThemeModernDark");
  // The table is registered anew at every start, never read from the file.
  EXPECT_EQ(reopened.integerForKey("ShowLastItemsCount"), 0);

  Json::Value onDisk = readJsonFile(settingsPath());
  // The four keys set above and none of the registered ones.
  EXPECT_EQ(onDisk.size(), 4u);
  EXPECT_FALSE(onDisk.isMember("ShowLastItemsCount"));
}

TEST_F(SettingsFilePreferencesTest, EveryChangeLeavesOneCompleteFileAndNoTemporaries) {
  SettingsFilePreferences preferences(settingsPath());
  for (long i = 1; i <= 20; ++i) {
    preferences.setIntegerForKey("key" + std::to_string(i), i);
    // Forces one write per round. Without it several changes may share a later write, and the file
    // read next could lack the newest key.
    preferences.flush();
    Json::Value onDisk = readJsonFile(settingsPath());
    ASSERT_EQ(onDisk.size(), static_cast<unsigned>(i));
    ASSERT_EQ(onDisk["key" + std::to_string(i)].asInt64(), i);
  }
  EXPECT_EQ(filesIn(_scratch.file("Tulk")),
            std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsFilePreferencesTest, ADamagedFileIsKeptAsideAndDefaultsApply) {
  // Balanced brackets, so the syntax is correct, but 2000 levels deep. It must be refused like any
  // other damage, both as the whole file and as the value of one key.
  std::string const deep = std::string(2000, '[') + std::string(2000, ']');
  // "[1, 2]" parses as JSON as well; it counts as damaged because settings need an object at the
  // top.
  for (std::string const& content :
       {std::string("{ \"volume\": 5, "), std::string("[1, 2]"),
        std::string("\x01\x02garbage"), deep,
        "{\"volume\": " + deep + "}"}) {
    SCOPED_TRACE(content.substr(0, 20));
    std::filesystem::remove_all(_scratch.file("Tulk"));
    std::filesystem::create_directories(_scratch.file("Tulk"));
    { std::ofstream(settingsPath()) << content; }
    Testing::LogCapture log;
    SettingsFilePreferences preferences(settingsPath());
    preferences.registerDefaults(registeredTable());
    EXPECT_EQ(preferences.integerForKey("volume"), 100);

    // The damaged file stays beside the settings, untouched.
    std::vector<std::string> names = filesIn(_scratch.file("Tulk"));
    ASSERT_EQ(names.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // name is left open.
    EXPECT_EQ(names[0].rfind("settings.json.damaged-", 0), 0u) << names[0];
    std::ifstream aside(_scratch.file("Tulk/" + names[0]));
    std::string kept((std::istreambuf_iterator<char>(aside)),
                     std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, content);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("is damaged"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("kept as " + _scratch.file("Tulk/" + names[0])),
              std::string::npos)
        << log.lines()[0];

    // The store stays usable after the damage: the next change makes a new settings file beside
    // the copy, which gives the two files counted below.
    preferences.setIntegerForKey("volume", 60);
    preferences.flush();
    EXPECT_EQ(SettingsFilePreferences(settingsPath()).integerForKey("volume"), 60);
    EXPECT_EQ(filesIn(_scratch.file("Tulk")).size(), 2u);
  }
}

TEST_F(SettingsFilePreferencesTest, ASecondDamagedFileDoesNotReplaceTheFirst) {
  std::filesystem::create_directories(_scratch.file("Tulk"));
  // The rounds follow each other at once, so the names of the copies must differ even when they
  // are chosen moments apart.
  for (int round = 0; round < 2; ++round) {
    { std::ofstream(settingsPath()) << "damaged " << round; }
    Testing::LogCapture log;
    SettingsFilePreferences preferences(settingsPath());
  }
  EXPECT_EQ(filesIn(_scratch.file("Tulk")).size(), 2u);
}

TEST_F(SettingsFilePreferencesTest, AFailedWriteKeepsTheValueForThisRun) {
  // A plain file where the settings folder should be: nothing can be written.
  std::string blocker = _scratch.file("blocker");
  { std::ofstream(blocker) << "x"; }
  Testing::LogCapture log;
  // A path that leads through a plain file fails for every user, root included, which a folder
  // without write permission would not.
  SettingsFilePreferences preferences(blocker + "/settings.json");
  preferences.setIntegerForKey("volume", 30);
  EXPECT_EQ(preferences.integerForKey("volume"), 30);
  preferences.flush();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("error writing settings file"), std::string::npos);
}

TEST_F(SettingsFilePreferencesTest, DefaultPathFollowsXdgConfigHome) {
  char const* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied because the setenv call below may invalidate the pointer that getenv returned.
  std::string previous = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", _scratch.file("config").c_str(), 1);
  EXPECT_EQ(SettingsFilePreferences::defaultPath(),
            _scratch.file("config") + "/Tulk/settings.json");
  // The environment belongs to the whole process, so it is put back for later tests, with unset
  // kept apart from set but empty.
  if (saved) {
    setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST_F(SettingsFilePreferencesTest, OnlyChangesOfTheStoredValuesRewriteTheFile) {
  {
    SettingsFilePreferences first(settingsPath());
    first.setIntegerForKey("RunCount", 3);
    first.setIntegerForKey("NotFirstRun", 1);
    first.setValueForKey("VisualTheme", "ThemeModernDark");
  }
  // The next start reads them back and sets some of them again.
  SettingsFilePreferences preferences(settingsPath());
  preferences.registerDefaults(registeredTable());
  // Every write replaces the file, so a new file means a write.
  auto fileIdentity = [this] {
    // Two files that exist at once on one file system cannot share an inode number. A replacement
    // made while the old file is still there therefore has a new number, while a file left alone
    // keeps its own.
    struct stat info {};
    EXPECT_EQ(::stat(settingsPath().c_str(), &info), 0);
    return info.st_ino;
  };
  // The order matters, as the cases share one store: "volume" must be removed while it was never
  // stored, before a later case stores it. Storing 100 is a change although it equals the default,
  // because the file did not hold the key.
  struct Case {
    char const* what;
    std::function<void()> set;
    bool rewrites;
  } const cases[] = {
      {"the same integer", [&] { preferences.setIntegerForKey("RunCount", 3); }, false},
      {"the same flag", [&] { preferences.setIntegerForKey("NotFirstRun", 1); }, false},
      {"the same text", [&] { preferences.setValueForKey("VisualTheme", "ThemeModernDark"); }, false},
      {"removing a key never stored", [&] { preferences.setValueForKey("volume", Json::Value()); },
       false},
      {"another integer", [&] { preferences.setIntegerForKey("RunCount", 4); }, true},
      {"a registered default stored", [&] { preferences.setIntegerForKey("volume", 100); }, true},
      {"removing a stored key", [&] { preferences.setValueForKey("VisualTheme", Json::Value()); },
       true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    ino_t const before = fileIdentity();
    c.set();
    // Waits for the write this case may have caused, which could otherwise be missed here and
    // counted for the next case.
    preferences.flush();
    EXPECT_EQ(fileIdentity() != before, c.rewrites);
  }
  SettingsFilePreferences reopened(settingsPath());
  EXPECT_EQ(reopened.integerForKey("RunCount"), 4);
  EXPECT_TRUE(reopened.boolForKey("NotFirstRun"));
  // No defaults are registered on this store, so the 100 can only come from the file, and the
  // removed theme reads as null.
  EXPECT_EQ(reopened.integerForKey("volume"), 100);
  EXPECT_TRUE(reopened.valueForKey("VisualTheme").isNull());
}

TEST_F(SettingsFilePreferencesTest, ObserversHearOfEveryChange) {
  SettingsFilePreferences preferences(settingsPath());
  int changes = 0;
  long seen = -1;
  boost::shared_ptr<Base::SignalConnectionTokenBase> token =
      preferences.changedConnector().connect(
          [&] {
            ++changes;
            seen = preferences.integerForKey("eqEnabled");
          },
          Base::defaultExecutor());
  preferences.setIntegerForKey("eqEnabled", 1);
  preferences.setValueForKey("eqPre", 3.5);
  // A set call may return before the observer has run, so the main queue is run until both changes
  // have been counted, for ten seconds at most.
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return changes == 2; },
                                        std::chrono::seconds(10)));
  // The second change was to another key, so the observer still reads 1 here; the initial -1 would
  // mean it had not run at all.
  EXPECT_EQ(seen, 1);
}

// Eight threads write their own keys and read everybody's at once, as the
// player's and the playback engine's executors and the main thread do.
TEST_F(SettingsFilePreferencesTest, ConcurrentUseFromEightThreads) {
  int const kThreads = 8;
  int const kRounds = 40;
  SettingsFilePreferences preferences(settingsPath());
  preferences.registerDefaults(registeredTable());
  // Read by every thread: one log line in all.
  preferences.setValueForKey("VisualTheme", Json::Value(Json::objectValue));
  Testing::LogCapture log;
  std::atomic<int> changes(0);
  boost::shared_ptr<Base::SignalConnectionTokenBase> token =
      preferences.changedConnector().connect([&] { ++changes; },
                                             Base::defaultExecutor());
  // The threads only raise this flag; the one check on it is made after they are joined.
  std::atomic<bool> wrong(false);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::string own = "thread" + std::to_string(t);
      for (int round = 1; round <= kRounds; ++round) {
        preferences.setIntegerForKey(own, round);
        if (preferences.integerForKey(own) != round) wrong = true;
        // Another thread's key is somewhere between unset and its last round.
        long other = preferences.integerForKey(
            "thread" + std::to_string((t + 1) % kThreads));
        // Thread t reads the key of thread t + 1, and thread 7 wraps round to thread 0. The value
        // depends on timing, so only its range of 0 to 40 can be checked.
        if (other < 0 || other > kRounds) wrong = true;
        if (preferences.integerForKey("ShowLastItemsCount") != 500) wrong = true;
        if (round % 10 == 0) {
          // A table with a single new key. The check above for 500 keeps holding only if
          // registering adds to the earlier defaults instead of replacing them.
          Json::Value table(Json::objectValue);
          table["registered" + std::to_string(t)] = round;
          preferences.registerDefaults(table);
        }
        preferences.boolForKey(own);
        if (preferences.valueForKey("VisualTheme") != Json::Value("ThemeCocoa")) wrong = true;
        if (preferences.stringForKey("VisualTheme") != std::string("ThemeCocoa")) wrong = true;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(wrong);
  EXPECT_EQ(log.lines().size(), 1u);

  preferences.flush();
  SettingsFilePreferences reopened(settingsPath());
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(reopened.integerForKey("thread" + std::to_string(t)), kRounds);
    // Asked of the first store because defaults do not reach the file. The last registration falls
    // in round 40, so that is the number expected.
    EXPECT_EQ(preferences.integerForKey("registered" + std::to_string(t)),
              kRounds);
  }
  // Each of the 8 x 40 = 320 set calls stores a new number and so owes one notification. The theme
  // was stored before the observer was connected and is not among them.
  EXPECT_TRUE(Base::MainQueue::runUntil(
      [&] { return changes == kThreads * kRounds; }, std::chrono::seconds(30)));
  EXPECT_EQ(filesIn(_scratch.file("Tulk")),
            std::vector<std::string>{"settings.json"});
}

// A file writer that holds each write until released, as a slow disk does,
// and keeps what it was given.
class HeldWriter {
 public:
  // The returned function keeps a pointer to this object, so the HeldWriter must outlive the store
  // that uses it. The text is recorded before the wait, which lets waitForWrites() see a write
  // that has begun but not finished. Waiting gives up the mutex, so texts() and release() can
  // still get in.
  SettingsFilePreferences::FileWriter writer() {
    return [this](std::string const& path, std::string const& text) {
      std::unique_lock<std::mutex> lock(_mutex);
      _texts.push_back(text);
      _changed.notify_all();
      _changed.wait(lock, [this] { return _released; });
      return SettingsFilePreferences::writeFileAtomically(path, text);
    };
  }
  // Counts writes that have started, including one still held. The comparison is "at least"
  // because more may have begun by the time the waiting thread wakes.
  void waitForWrites(std::size_t count) {
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [&] { return _texts.size() >= count; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(_mutex);
    _released = true;
    _changed.notify_all();
  }
  std::vector<std::string> texts() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _texts;
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  std::vector<std::string> _texts;
  // Set once and not cleared, so writes that begin after release() pass straight through.
  bool _released = false;
};

// Window moves and column drags store settings on the interface's thread
// while the disk may be slow: neither a change nor a read waits for a
// write, the changes made meanwhile go out together in the next write, and
// every one of them is in the file once it is flushed or the object ends.
TEST_F(SettingsFilePreferencesTest, ChangesAndReadsNeverWaitForTheDisk) {
  HeldWriter disk;
  {
    SettingsFilePreferences preferences(settingsPath(), disk.writer());
    // Locals end in reverse order, and the declarations here rely on it: releaseAtEnd frees the
    // disk first, then the futures wait for their tasks, as futures from std::async do, and the
    // store ends last. Declared otherwise, a failed check could wait for a task that is still
    // using the store or is stuck behind the held disk.
    std::future<void> first, work;
    // Lets the disk go before the work and the object end, also when a
    // check fails.
    struct Release {
      HeldWriter& disk;
      ~Release() { disk.release(); }
    } const releaseAtEnd{disk};
    // Runs on a thread of its own so that a set call that did wait for the disk would hang there
    // and leave this thread free to report it.
    first = std::async(std::launch::async, [&] { preferences.setIntegerForKey("volume", 1); });
    disk.waitForWrites(1);  // the first write now hangs on the disk

    work = std::async(std::launch::async, [&] {
      for (long round = 2; round <= 50; ++round) {
        preferences.setIntegerForKey("volume", round);
        preferences.setValueForKey("Column" + std::to_string(round % 5), Json::Value(round));
        EXPECT_EQ(preferences.integerForKey("volume"), round);
      }
    });
    // Only a deadlock would let this run out.
    ASSERT_EQ(work.wait_for(std::chrono::minutes(2)), std::future_status::ready)
        << "a change or a read waited for the disk";
    work.get();
    // The disk is still held here, so a finished first call proves that it returned without
    // waiting for its own write.
    ASSERT_EQ(first.wait_for(std::chrono::minutes(2)), std::future_status::ready);
    disk.release();
    preferences.flush();
    std::vector<std::string> const texts = disk.texts();
    // 99 set calls were made, one first and then 49 rounds of two, so fewer than ten writes means
    // that changes were joined.
    EXPECT_LT(texts.size(), 10u) << "changes made during a write were not coalesced";
    Json::Value last;
    // Each write carries the whole set of values and not just the latest change, so the last text
    // alone must hold the final volume.
    ASSERT_TRUE(Base::parseJson(texts.back(), &last));
    EXPECT_EQ(last["volume"], Json::Value(50));
    EXPECT_EQ(readJsonFile(settingsPath())["volume"], Json::Value(50));
  }
  EXPECT_EQ(filesIn(_scratch.file("Tulk")), std::vector<std::string>{"settings.json"});
}

// The program ends right after its last changes (quitting saves the window
// and the table): whatever was changed is in the file once the object has
// ended, without a flush of the caller's own.
TEST_F(SettingsFilePreferencesTest, NothingChangedIsLostWhenTheObjectEnds) {
  struct Case {
    char const* what;
    int changes;
  } const cases[] = {{"one change", 1}, {"a burst of changes", 200}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Otherwise the burst would start with the values that the single change left behind.
    std::filesystem::remove_all(_scratch.file("Tulk"));
    {
      SettingsFilePreferences preferences(settingsPath());
      for (int i = 1; i <= c.changes; ++i) {
        preferences.setIntegerForKey("RunCount", i);
        preferences.setValueForKey("HiddenColumns" + std::to_string(i % 7), Json::Value(i));
      }
    }
    SettingsFilePreferences reopened(settingsPath());
    EXPECT_EQ(reopened.integerForKey("RunCount"), c.changes);
    // The last seven values of i touch each of the seven keys once, with the value that key was
    // given last. For 200 changes i runs from 194 to 200, so HiddenColumns5 must hold 194 and
    // HiddenColumns4 must hold 200. For one change max() keeps i at 1, the only key written.
    for (int i = std::max(1, c.changes - 6); i <= c.changes; ++i)
      EXPECT_EQ(reopened.integerForKey("HiddenColumns" + std::to_string(i % 7)), i);
  }
}

TEST_F(SettingsFilePreferencesTest, ADamagedFileNamesItsCopy) {
  std::filesystem::create_directories(_scratch.file("Tulk"));
  {
    // With no file there yet nothing was set aside, so no copy is named.
    SettingsFilePreferences untouched(settingsPath());
    EXPECT_EQ(untouched.damagedCopy(), "");
  }
  { std::ofstream(settingsPath()) << "{ \"volume\": "; }
  Testing::LogCapture log;
  SettingsFilePreferences preferences(settingsPath());
  std::string const copy = preferences.damagedCopy();
  ASSERT_EQ(copy.rfind(settingsPath() + ".damaged-", 0), 0u) << copy;
  EXPECT_TRUE(std::filesystem::exists(copy));
}

}  // namespace
}  // namespace Tulk
