// Finding a store in a folder by a name whose letter case may differ from
// the name the store was first written under.
//
// Thread safety: may be called from any thread; reads the folder each time.
#ifndef TULK_CORE_STORE_FOLDER_ENTRY_H_
#define TULK_CORE_STORE_FOLDER_ENTRY_H_

#include <string>
#include <vector>

namespace Base {

// The entries of the folder (files or stores' directories) whose names
// equal name but for the case of their ASCII letters, name itself among
// them when the folder holds it, in byte order; none when the folder
// cannot be read.
std::vector<std::string> folderEntriesInAnyCase(std::string const& folder,
                                                std::string const& name);

// The first of those entries in byte order, whichever case name is typed
// in, so that every spelling finds the same one; name itself when there is
// none.
std::string folderEntryInAnyCase(std::string const& folder, std::string const& name);

}  // namespace Base

#endif  // TULK_CORE_STORE_FOLDER_ENTRY_H_
