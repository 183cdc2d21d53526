/*
 * Builds a folder path from an environment variable or a default below the home folder, adds the
 * program's name and creates the result. Nothing is remembered between calls, so each one reads
 * the environment and touches the disk again, and a failed creation does not show in the returned
 * path.
 */
#include "core/linux/xdg_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "core/base/private_folder.h"

namespace Tulk {

namespace {

char const kProgramFolder[] = "Tulk";

// "/data//" becomes "/data", but the root stays "/", which joinPath tests for to avoid "//Tulk".
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string joinPath(std::string const& folder, std::string const& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

bool XdgFolders::makeDirectories(std::string const& path) {
  return Base::makePrivateFolder(path);
}

std::string XdgFolders::homeDirectory() {
  char const* home = std::getenv("HOME");
  if (home && home[0] == '/') return withoutTrailingSlashes(home);
  // Without $HOME the password database still knows the account's home.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit. The strings in entry point into this buffer,
  // so the path is copied out before it goes.
  std::vector<char> buffer(size > 0 ? size : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  // A user without an entry also gives 0, with found left null.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found && found->pw_dir && found->pw_dir[0] == '/') {
    return withoutTrailingSlashes(found->pw_dir);
  }
  return "/";
}

std::string XdgFolders::programFolder(char const* variable,
                                      char const* fallback) {
  char const* value = std::getenv(variable);
  // The XDG rules ignore relative paths: they would depend on the current
  // directory.
  std::string base = value && value[0] == '/'
                         ? withoutTrailingSlashes(value)
                         : joinPath(homeDirectory(), fallback);
  std::string folder = joinPath(base, kProgramFolder);
  makeDirectories(folder);
  return folder;
}

std::string XdgFolders::applicationSupportDirectory() {
  return programFolder("XDG_DATA_HOME", ".local/share");
}

std::string XdgFolders::cachesDirectory() {
  return programFolder("XDG_CACHE_HOME", ".cache");
}

std::string XdgFolders::albumArtDirectory() {
  std::string folder = cachesDirectory() + "/art";
  makeDirectories(folder);
  return folder;
}

std::string XdgFolders::configDirectory() {
  return programFolder("XDG_CONFIG_HOME", ".config");
}

}  // namespace Tulk
