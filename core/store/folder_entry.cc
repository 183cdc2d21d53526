#include "core/store/folder_entry.h"

#include <vector>

#include <leveldb/env.h>

namespace Base {

namespace {

std::string folded(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::string folderEntryInAnyCase(std::string const& folder, std::string const& name) {
  std::vector<std::string> entries;
  if (!leveldb::Env::Default()->GetChildren(folder.empty() ? "." : folder, &entries).ok())
    return name;
  std::string const wanted = folded(name);
  std::string found;
  for (std::string const& entry : entries) {
    if (entry == name) return name;
    if (entry.size() == name.size() && folded(entry) == wanted && (found.empty() || entry < found))
      found = entry;
  }
  return found.empty() ? name : found;
}

}  // namespace Base
