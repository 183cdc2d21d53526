#include "core/store/folder_entry.h"

#include <vector>

#include <leveldb/env.h>

#include "core/base/ascii_case.h"

namespace Base {

std::string folderEntryInAnyCase(std::string const& folder, std::string const& name) {
  std::vector<std::string> entries;
  if (!leveldb::Env::Default()->GetChildren(folder.empty() ? "." : folder, &entries).ok())
    return name;
  std::string const wanted = asciiLowercase(name);
  std::string found;
  for (std::string const& entry : entries) {
    if (entry == name) return name;
    if (entry.size() == name.size() && asciiLowercase(entry) == wanted &&
        (found.empty() || entry < found))
      found = entry;
  }
  return found.empty() ? name : found;
}

}  // namespace Base
