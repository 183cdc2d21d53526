#include "core/base/private_folder.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

namespace Base {

namespace {

bool isFolder(std::string const& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool makePrivateFolder(std::string const& path) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  // Each missing component, from the top down, made 0700 (mkdir's mode is
  // narrowed by the umask, never widened, so 0700 stays 0700 or less).
  for (std::string::size_type slash = path.find('/', 1);;
       slash = path.find('/', slash + 1)) {
    std::string const part =
        slash == std::string::npos ? path : path.substr(0, slash);
    if (!part.empty() && part.back() != '/' &&
        ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
    if (slash == std::string::npos) break;
  }
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return false;
  if (!S_ISDIR(status.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  if ((status.st_mode & 077) != 0 &&
      ::chmod(path.c_str(), status.st_mode & 0700) != 0)
    return false;
  return isFolder(path);
}

}  // namespace Base
