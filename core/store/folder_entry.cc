/*
 * Lists a folder through LevelDB's environment and matches names with ASCII case folded; the
 * single lookup takes the front of the sorted matches.
 */
#include "core/store/folder_entry.h"

#include <algorithm>

#include <leveldb/env.h>

#include "core/base/ascii_case.h"

namespace Base {

std::vector<std::string> folderEntriesInAnyCase(std::string const& folder,
                                                std::string const& name) {
  std::vector<std::string> entries;
  // An empty folder stands for the current directory.
  if (!leveldb::Env::Default()->GetChildren(folder.empty() ? "." : folder, &entries).ok())
    return std::vector<std::string>();
  std::string const wanted = asciiLowercase(name);
  std::vector<std::string> found;
  for (std::string const& entry : entries)
    if (entry.size() == name.size() && asciiLowercase(entry) == wanted) found.push_back(entry);
  // GetChildren promises no order; once sorted, Data (D is 0x44) precedes data (d is 0x64)
  // whichever was asked for.
  std::sort(found.begin(), found.end());
  return found;
}

std::string folderEntryInAnyCase(std::string const& folder, std::string const& name) {
  std::vector<std::string> const found = folderEntriesInAnyCase(folder, name);
  return found.empty() ? name : found.front();
}

}  // namespace Base
