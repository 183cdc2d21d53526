// What the core relies on of each platform interface, run against the Linux
// implementation and against the test double alike.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "core/contracts/i_file_manager.h"
#include "core/contracts/i_keychain.h"
#include "core/contracts/i_preferences.h"
#include "core/linux/posix_file_manager.h"
#include "core/linux/secret_service_keychain.h"
#include "core/linux/settings_file_preferences.h"
#include "tests/linux/test_helpers.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_file_manager.h"
#include "tests/support/fake_keychain.h"

namespace Tulk {
namespace {

// ---- Keychain -------------------------------------------------------------

struct LinuxKeychain {
  // Only the presence of the variable counts, so setting it to an empty value enables these tests
  // as well.
  static bool available() { return std::getenv("TULK_TEST_SCRATCH") != nullptr; }
  static std::unique_ptr<IKeychain> make() {
    return std::unique_ptr<IKeychain>(new SecretServiceKeychain());
  }
};

struct DoubleKeychain {
  static bool available() { return true; }
  static std::unique_ptr<IKeychain> make() {
    return std::unique_ptr<IKeychain>(new FakeKeychain());
  }
};

// Runs each keychain test once for every maker in the type list. A maker needs only the static
// functions available() and make(), so the fixture holds no maker object. The tests reach the
// fixture's members through this->, because their base class depends on the type parameter and
// plain names would not be looked up in it.
template <typename Maker>
class KeychainContract : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Secret Service only on the private keyring of
    // scripts/with-test-services.sh, never the developer's own.
    if (!Maker::available()) GTEST_SKIP() << "needs scripts/with-test-services.sh";
    _keychain = Maker::make();
    // The test's name keeps tests apart and the process id keeps simultaneous runs apart when they
    // share one keyring.
    _service = std::string("com.corvel.tulk.contract.") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." +
               std::to_string(::getpid());
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after SetUp has skipped the test, and then no keychain was
    // made. Otherwise this removes what the test saved, also when an assertion ended it early.
    if (_keychain) _keychain->forget(_service);
  }

  std::unique_ptr<IKeychain> _keychain;
  std::string _service;
};

typedef ::testing::Types<LinuxKeychain, DoubleKeychain> Keychains;
TYPED_TEST_SUITE(KeychainContract, Keychains);

TYPED_TEST(KeychainContract, MissingItemReadsEmptyAndForgetOfItDoesNothing) {
  EXPECT_EQ(this->_keychain->userName(this->_service), "");
  EXPECT_EQ(this->_keychain->password(this->_service), "");
  this->_keychain->forget(this->_service);
  EXPECT_EQ(this->_keychain->password(this->_service), "");
}

TYPED_TEST(KeychainContract, SavingTwiceLeavesTheSecondItem) {
  this->_keychain->save(this->_service, "first", "data-1");
  // The letters outside ASCII check that a password comes back byte for byte.
  this->_keychain->save(this->_service, "second", "data-2 ünïcode");
  EXPECT_EQ(this->_keychain->userName(this->_service), "second");
  EXPECT_EQ(this->_keychain->password(this->_service), "data-2 ünïcode");
  // One forget removes it all: there was one item.
  this->_keychain->forget(this->_service);
  EXPECT_EQ(this->_keychain->userName(this->_service), "");
  EXPECT_EQ(this->_keychain->password(this->_service), "");
}

TYPED_TEST(KeychainContract, ItemsOfOtherServiceNamesAreApart) {
  // This name merely extends the fixture's own, so items have to be matched by their whole name.
  // TearDown forgets only _service, which leaves it to the test to remove this second item.
  std::string const other = this->_service + ".other";
  this->_keychain->save(this->_service, "me", "mine");
  this->_keychain->save(other, "you", "yours");
  this->_keychain->forget(other);
  EXPECT_EQ(this->_keychain->password(this->_service), "mine");
  EXPECT_EQ(this->_keychain->password(other), "");
}

// ---- Preferences ----------------------------------------------------------

// Each maker registers "ShowLastItemsCount" 500 as the program does.
struct LinuxPreferences {
  Testing::ScratchFolder folder;
  std::unique_ptr<IPreferences> make() {
    // Owned through its concrete type while the defaults are registered. release() then hands the
    // same object to a pointer of the interface, so it is not deleted on return.
    std::unique_ptr<SettingsFilePreferences> preferences(
        new SettingsFilePreferences(folder.file("settings.json")));
    Json::Value table;
    table["ShowLastItemsCount"] = 500;
    preferences->registerDefaults(table);
    return std::unique_ptr<IPreferences>(preferences.release());
  }
};

struct DoublePreferences {
  std::unique_ptr<IPreferences> make() {
    // Nothing is registered here, so the 500 that the tests expect must come from FakePreferences
    // itself.
    return std::unique_ptr<IPreferences>(new FakePreferences());
  }
};

template <typename Maker>
class PreferencesContract : public ::testing::Test {
 protected:
  void SetUp() override { _preferences = _maker.make(); }
  // Declared before _preferences so that it is destroyed after it: the Linux maker holds the
  // folder in which the settings file lies.
  Maker _maker;
  std::unique_ptr<IPreferences> _preferences;
};

typedef ::testing::Types<LinuxPreferences, DoublePreferences> PreferenceStores;
TYPED_TEST_SUITE(PreferencesContract, PreferenceStores);

TYPED_TEST(PreferencesContract, UnsetKeysReadAsZeroAndFalse) {
  EXPECT_EQ(this->_preferences->integerForKey("NeverStoredAnywhere"), 0);
  EXPECT_FALSE(this->_preferences->boolForKey("NeverStoredAnywhere"));
}

TYPED_TEST(PreferencesContract, StoredIntegersReadBackAndAsBooleans) {
  struct Case {
    long stored;
    bool asBool;
  };
  // The last two values lie just outside the range of a 32-bit int, so a store that narrowed its
  // integers would fail. They need a 64-bit long. Any value but 0 reads as true, negative ones
  // included.
  for (Case const& c : {Case{1, true}, Case{0, false}, Case{-7, true},
                        Case{2147483648L, true}, Case{-2147483649L, true}}) {
    // The same key is used for every case, so each round also checks that a new value replaces the
    // previous one.
    this->_preferences->setIntegerForKey("value", c.stored);
    EXPECT_EQ(this->_preferences->integerForKey("value"), c.stored);
    EXPECT_EQ(this->_preferences->boolForKey("value"), c.asBool) << c.stored;
  }
}

TYPED_TEST(PreferencesContract, AStoredValueWinsOverTheRegisteredDefault) {
  EXPECT_EQ(this->_preferences->integerForKey("ShowLastItemsCount"), 500);
  EXPECT_TRUE(this->_preferences->boolForKey("ShowLastItemsCount"));
  // Zero is the telling value: a store that took 0 for "not set" would fall back to the default of
  // 500.
  this->_preferences->setIntegerForKey("ShowLastItemsCount", 0);
  EXPECT_EQ(this->_preferences->integerForKey("ShowLastItemsCount"), 0);
  EXPECT_FALSE(this->_preferences->boolForKey("ShowLastItemsCount"));
}

// ---- File manager ---------------------------------------------------------

struct LinuxFiles {
  std::unique_ptr<IFileManager> make() {
    return std::unique_ptr<IFileManager>(new PosixFileManager());
  }
};

struct DoubleFiles {
  std::unique_ptr<IFileManager> make() {
    return std::unique_ptr<IFileManager>(new FakeFileManager());
  }
};

std::vector<char> bytes(std::string const& text) {
  return std::vector<char>(text.begin(), text.end());
}

// Builds the first 24 bytes of a PNG file: the 8-byte signature, the length 13 and type of the
// IHDR chunk, then width and height. The rest of the chunk is left out, so the size has to be
// found from these bytes alone.
std::vector<char> pngHeader(unsigned width, unsigned height) {
  std::vector<char> out = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', 0, 0, 0, 13,
                           'I',    'H', 'D', 'R'};
  for (unsigned value : {width, height}) {
    // PNG numbers are big-endian, so the highest byte goes first: 640 is 0x00000280 and is written
    // as 00 00 02 80.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((value >> shift) & 0xff));
  }
  return out;
}

template <typename Maker>
class FileManagerContract : public ::testing::Test {
 protected:
  void SetUp() override { _files = _maker.make(); }
  std::string folder() const { return _folder.path(); }
  // Access times must differ between steps that order files.
  static void tick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

  // Declared first, so the folder is destroyed only after the file manager that worked in it.
  Testing::ScratchFolder _folder;
  Maker _maker;
  std::unique_ptr<IFileManager> _files;
};

typedef ::testing::Types<LinuxFiles, DoubleFiles> FileManagers;
TYPED_TEST_SUITE(FileManagerContract, FileManagers);

TYPED_TEST(FileManagerContract, EmptyOrMissingFolderGivesNoBytes) {
  EXPECT_TRUE(this->_files->readFileWithPrefix(this->folder(), "a").empty());
  EXPECT_TRUE(this->_files->readFileWithPrefix(this->folder() + "/missing", "a").empty());
}

TYPED_TEST(FileManagerContract, WritesAreFoundByPrefixAndReplaced) {
  IFileManager& files = *this->_files;
  files.writeFile(this->folder(), "key1-64.png", bytes("first"));
  EXPECT_EQ(files.readFileWithPrefix(this->folder(), "key1"), bytes("first"));
  // If this write added a second file instead of replacing the first, a read by prefix could still
  // return the old bytes.
  files.writeFile(this->folder(), "key1-64.png", bytes("second"));
  EXPECT_EQ(files.readFileWithPrefix(this->folder(), "key1-"), bytes("second"));
  EXPECT_TRUE(files.readFileWithPrefix(this->folder(), "key2").empty());
}

TYPED_TEST(FileManagerContract, ExactNamesAreReadAndDeletedAlone) {
  IFileManager& files = *this->_files;
  // One name is the beginning of the other, so exact lookup is put to the test: matching by prefix
  // would find a file for "art-6" and would delete "art-640" along with "art-64".
  files.writeFile(this->folder(), "art-64", bytes("small"));
  files.writeFile(this->folder(), "art-640", bytes("large"));
  EXPECT_EQ(files.readFile(this->folder(), "art-64"), bytes("small"));
  EXPECT_TRUE(files.readFile(this->folder(), "art-6").empty());
  files.deleteFile(this->folder(), "art-64");
  // Deleting a file that does not exist must pass quietly and leave the others alone.
  files.deleteFile(this->folder(), "never-written");
  EXPECT_TRUE(files.readFile(this->folder(), "art-64").empty());
  EXPECT_EQ(files.readFile(this->folder(), "art-640"), bytes("large"));
}

TYPED_TEST(FileManagerContract, DeleteWithPrefixRemovesOnlyTheMatches) {
  IFileManager& files = *this->_files;
  for (char const* name : {"a-1", "a-2", "b-1"}) files.writeFile(this->folder(), name, bytes(name));
  files.deleteFilesWithPrefix(this->folder(), "a-");
  EXPECT_TRUE(files.readFileWithPrefix(this->folder(), "a-").empty());
  EXPECT_EQ(files.readFileWithPrefix(this->folder(), "b-"), bytes("b-1"));
}

// Three files of 100 bytes make 300, which is over the limit of 250. Removing one leaves 200, so
// exactly one file has to go. Written in the order a, b, c, the oldest would be a, but the read
// before the trim renews it and b becomes the victim.
TYPED_TEST(FileManagerContract, TrimDeletesTheLeastRecentlyUsedFirst) {
  IFileManager& files = *this->_files;
  for (char const* name : {"a", "b", "c"}) {
    files.writeFile(this->folder(), name, std::vector<char>(100, name[0]));
    this->tick();
  }
  // Called for its effect on the order of use; the bytes are not needed. The pause after the last
  // write makes this access later than that of c.
  files.readFileWithPrefix(this->folder(), "a");
  files.trimDirectory(this->folder(), 250);
  EXPECT_EQ(files.readFileWithPrefix(this->folder(), "a"), std::vector<char>(100, 'a'));
  EXPECT_TRUE(files.readFileWithPrefix(this->folder(), "b").empty());
  EXPECT_EQ(files.readFileWithPrefix(this->folder(), "c"), std::vector<char>(100, 'c'));
}

TYPED_TEST(FileManagerContract, NamesThatWouldLeaveTheFolderAreRefused) {
  IFileManager& files = *this->_files;
  for (char const* name : {"../escape", "sub/file", ".", ".."}) {
    files.writeFile(this->folder(), name, bytes("x"));
  }
  // An empty prefix fits any name, so finding nothing shows that none of the four writes left a
  // readable file in the folder.
  EXPECT_TRUE(files.readFileWithPrefix(this->folder(), "").empty());
  EXPECT_TRUE(files.readFileWithPrefix(this->folder(), "../").empty());
}

TYPED_TEST(FileManagerContract, ImageSizeOfAHeaderAndOfNoImage) {
  struct Case {
    char const* name;
    std::vector<char> data;
    unsigned long width, height;
  };
  // Dropping the last of its 24 bytes leaves the width whole but the height incomplete. The answer
  // must then be 0 by 0, not a width alone.
  std::vector<char> const whole = pngHeader(1, 1);
  Case const cases[] = {
      {"png", pngHeader(640, 480), 640, 480},
      {"text", bytes("not an image at all, not at all"), 0, 0},
      {"empty", std::vector<char>(), 0, 0},
      {"png cut short", std::vector<char>(whole.begin(), whole.end() - 1), 0, 0},
  };
  for (Case const& c : cases) {
    // Starting from 99 shows that imageSize writes both results even when there is no image; zeros
    // set here would hide an untouched output.
    unsigned long width = 99, height = 99;
    this->_files->imageSize(c.data, width, height);
    EXPECT_EQ(width, c.width) << c.name;
    EXPECT_EQ(height, c.height) << c.name;
  }
}

}  // namespace
}  // namespace Tulk
