// Folders that only their owner may enter: the program's data, caches,
// album art, settings and each store's database. What they hold (the
// library, covers, account names) is nobody else's business, whatever the
// umask says.
//
// Thread safety: any thread.

#ifndef TULK_CORE_BASE_PRIVATE_FOLDER_H_
#define TULK_CORE_BASE_PRIVATE_FOLDER_H_

#include <string>

namespace Base {

// Creates the folder and its missing parents with mode 0700, and takes the
// group's and others' permissions off the folder itself when it already
// exists (parents that were there are left as they are). True when the
// folder exists afterwards; errno tells why not.
bool makePrivateFolder(std::string const& path);

}  // namespace Base

#endif  // TULK_CORE_BASE_PRIVATE_FOLDER_H_
