/*
 * Walks the data folder's tree once, deleting matching entries as it meets them and counting the
 * successful deletions.
 */
#include "gui/shell/account_file_cleanup.h"

#include <filesystem>
#include <system_error>

namespace Tulk {

namespace fs = std::filesystem;

int removeOldAccountFiles(std::string const& dataFolder) {
  static std::string const kPrefix = "googlemusic-account-";
  int removed = 0;
  std::error_code error;
  // The iterator does not descend into linked folders by default.
  fs::recursive_directory_iterator it(dataFolder, fs::directory_options::skip_permission_denied,
                                      error);
  if (error) return 0;
  for (fs::recursive_directory_iterator end; it != end; it.increment(error)) {
    // A failed step ends the walk, and the count so far is still returned.
    if (error) break;
    fs::path const path = it->path();
    // A name shorter than the prefix, such as "googlemusic", compares unequal too and is kept.
    if (path.filename().string().compare(0, kPrefix.size(), kPrefix) != 0) continue;
    std::error_code statusError;
    // Following the link instead would make a link to a folder look like a folder and keep it.
    fs::file_status const status = fs::symlink_status(path, statusError);
    if (statusError || fs::is_directory(status)) continue;
    std::error_code removeError;
    if (fs::remove(path, removeError)) ++removed;
  }
  return removed;
}

}  // namespace Tulk
