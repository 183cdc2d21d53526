// Finding a store in a folder by a name whose letter case may differ from
// the name the store was first written under.
//
// Thread safety: may be called from any thread; reads the folder each time.
#ifndef TULK_CORE_STORE_FOLDER_ENTRY_H_
#define TULK_CORE_STORE_FOLDER_ENTRY_H_

#include <string>

namespace Base {

// The entry of the folder (a file or a store's directory) whose name equals
// name but for the case of its ASCII letters: name itself when the folder
// holds that exact entry or none such (or cannot be read), else the first
// such entry in byte order.
std::string folderEntryInAnyCase(std::string const& folder, std::string const& name);

}  // namespace Base

#endif  // TULK_CORE_STORE_FOLDER_ENTRY_H_
