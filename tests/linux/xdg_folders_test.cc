#include "core/linux/xdg_folders.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/linux/test_helpers.h"

namespace Tulk {
namespace {

// Saves the variables a test changes and puts them back afterwards.
class XdgFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (char const* name : kVariables) {
      char const* value = std::getenv(name);
      _saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("HOME", _scratch.file("home").c_str(), 1);
    for (char const* name : kVariables) {
      if (std::string(name) != "HOME") unsetenv(name);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      if (_saved[i]) {
        setenv(kVariables[i], _saved[i]->c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
  }

  static std::vector<char const*> const kVariables;
  Testing::ScratchFolder _scratch;
  std::vector<std::optional<std::string>> _saved;
};

std::vector<char const*> const XdgFoldersTest::kVariables = {
    "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"};

struct FolderCase {
  char const* label;
  char const* variable;
  std::function<std::string()> folder;
  char const* homeFallback;  // below $HOME when the variable is not usable
  char const* below;         // below the base folder
};

std::vector<FolderCase> folderCases() {
  return {
      {"application support", "XDG_DATA_HOME",
       &XdgFolders::applicationSupportDirectory, ".local/share", "Tulk"},
      {"caches", "XDG_CACHE_HOME", &XdgFolders::cachesDirectory, ".cache",
       "Tulk"},
      {"album art", "XDG_CACHE_HOME", &XdgFolders::albumArtDirectory, ".cache",
       "Tulk/art"},
      {"config", "XDG_CONFIG_HOME", &XdgFolders::configDirectory, ".config",
       "Tulk"},
  };
}

TEST_F(XdgFoldersTest, FollowsTheVariableAndCreatesTheFolder) {
  for (FolderCase const& c : folderCases()) {
    SCOPED_TRACE(c.label);
    // A trailing slash in the variable must not double up in the path.
    std::string base = _scratch.file(std::string("xdg-") + c.variable);
    setenv(c.variable, (base + "/").c_str(), 1);
    std::string expected = base + "/" + c.below;
    ASSERT_FALSE(std::filesystem::exists(expected));

    EXPECT_EQ(c.folder(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    EXPECT_EQ(c.folder(), expected);  // the same path on every call
  }
}

TEST_F(XdgFoldersTest, FallsBackBelowHomeWhenUnsetEmptyOrRelative) {
  std::string home = _scratch.file("home");
  for (char const* setting : {"unset", "", "relative/path"}) {
    for (FolderCase const& c : folderCases()) {
      SCOPED_TRACE(std::string(c.label) + " with " + setting);
      if (std::string(setting) == "unset") {
        unsetenv(c.variable);
      } else {
        setenv(c.variable, setting, 1);
      }
      std::string expected = home + "/" + c.homeFallback + "/" + c.below;
      EXPECT_EQ(c.folder(), expected);
      EXPECT_TRUE(std::filesystem::is_directory(expected));
    }
  }
  // A relative value must not have made folders in the working directory.
  EXPECT_FALSE(std::filesystem::exists("relative/path"));
}

TEST_F(XdgFoldersTest, TheProgramsFoldersAreTheUsersAlone) {
  // Under the usual umask, folders made now and program folders that an
  // earlier version left open both end up 0700; a base folder that was
  // already there keeps its mode.
  mode_t const previous = ::umask(022);
  std::string const home = _scratch.file("home");
  std::filesystem::create_directories(home + "/.config/Tulk");
  std::filesystem::permissions(home + "/.config", std::filesystem::perms(0755));
  std::filesystem::permissions(home + "/.config/Tulk", std::filesystem::perms(0755));
  for (FolderCase const& c : folderCases()) {
    SCOPED_TRACE(c.label);
    struct stat status;
    ASSERT_EQ(0, ::stat(c.folder().c_str(), &status));
    EXPECT_EQ(0700u, status.st_mode & 0777u);
  }
  ::umask(previous);
  struct stat base;
  ASSERT_EQ(0, ::stat((home + "/.config").c_str(), &base));
  EXPECT_EQ(0755u, base.st_mode & 0777u);
  for (char const* made : {"/.local", "/.local/share", "/.cache"}) {
    ASSERT_EQ(0, ::stat((home + made).c_str(), &base));
    EXPECT_EQ(0700u, base.st_mode & 0777u) << made;
  }
}

TEST_F(XdgFoldersTest, AFolderThatCannotBeMadeIsStillNamed) {
  // A plain file where the base folder should be: creating fails, which the
  // call ignores; users of the folder find out when they write to it.
  std::string blocker = _scratch.file("blocker");
  { std::ofstream(blocker) << "x"; }
  setenv("XDG_CACHE_HOME", blocker.c_str(), 1);
  EXPECT_EQ(XdgFolders::cachesDirectory(), blocker + "/Tulk");
  EXPECT_FALSE(XdgFolders::makeDirectories(blocker + "/Tulk"));
}

}  // namespace
}  // namespace Tulk
