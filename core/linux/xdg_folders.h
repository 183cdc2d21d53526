// The program's folders on Linux, following the XDG base directory rules:
//
//   applicationSupportDirectory  $XDG_DATA_HOME/Tulk   (~/.local/share/Tulk)
//   cachesDirectory              $XDG_CACHE_HOME/Tulk  (~/.cache/Tulk)
//   albumArtDirectory            cachesDirectory/art
//   configDirectory              $XDG_CONFIG_HOME/Tulk (~/.config/Tulk)
//
// A variable that is unset, empty or not an absolute path counts as unset
// and its default under the home folder is used ($HOME, else the account's
// home from the password database). Every call creates the folder with its
// missing parents, all private to the user (0700; an existing program
// folder loses its group and other permissions), ignoring failures (callers
// find out when they use the folder), and returns its path without a
// trailing slash, as UTF-8 text.
//
// Thread safety: any thread, as long as nobody changes the environment
// meanwhile.
#ifndef TULK_CORE_LINUX_XDG_FOLDERS_H_
#define TULK_CORE_LINUX_XDG_FOLDERS_H_

#include <string>

namespace Tulk {

class XdgFolders {
 public:
  // The application data folder (the object-store databases, the
  // now-playing file's folder).
  static std::string applicationSupportDirectory();
  // The program's cache folder.
  static std::string cachesDirectory();
  // The album-art cache folder.
  static std::string albumArtDirectory();
  // Where the settings file lives.
  static std::string configDirectory();

  // Creates the folder and its missing parents, 0700 (Base::makePrivateFolder);
  // true when it exists afterwards.
  static bool makeDirectories(std::string const& path);

 private:
  // $variable when usable, else $HOME/fallback; then "/Tulk", created.
  static std::string programFolder(char const* variable, char const* fallback);
  static std::string homeDirectory();
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_XDG_FOLDERS_H_
