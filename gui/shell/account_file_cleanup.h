// Removes the account files that earlier versions left in the program's own
// data folder: every file whose name begins with "googlemusic-account-",
// in the folder and its subfolders. Folders of that name stay; symbolic
// links are removed as links and never followed, so nothing outside the
// folder is touched. Errors are ignored entry by entry.
//
// Thread safety: any thread; touches only the file system.
#ifndef TULK_GUI_SHELL_ACCOUNT_FILE_CLEANUP_H_
#define TULK_GUI_SHELL_ACCOUNT_FILE_CLEANUP_H_

#include <string>

namespace Tulk {

// Returns how many entries were removed.
int removeOldAccountFiles(std::string const& dataFolder);

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_ACCOUNT_FILE_CLEANUP_H_
