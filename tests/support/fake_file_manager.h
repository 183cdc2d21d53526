// An in-memory file manager: folders of named byte strings with a use
// counter standing for access times. imageSize knows PNG headers only.
//
// Thread safety: every operation may be called from any thread.
#ifndef TULK_TESTS_SUPPORT_FAKE_FILE_MANAGER_H_
#define TULK_TESTS_SUPPORT_FAKE_FILE_MANAGER_H_

#include <map>
#include <string>
#include <vector>

#include <boost/thread/mutex.hpp>

#include "core/contracts/i_file_manager.h"

namespace Tulk {

class FakeFileManager : public IFileManager {
 public:
  void trimDirectory(std::string const& folder, long maxBytes) override;
  std::vector<char> readFileWithPrefix(std::string const& folder,
                                       std::string const& prefix) override;
  void deleteFilesWithPrefix(std::string const& folder, std::string const& prefix) override;
  std::vector<char> readFile(std::string const& folder, std::string const& name) override;
  void deleteFile(std::string const& folder, std::string const& name) override;
  void writeFile(std::string const& folder, std::string const& name,
                 std::vector<char> const& bytes) override;
  void imageSize(std::vector<char> const& bytes, unsigned long& width,
                 unsigned long& height) override;

 private:
  struct File {
    std::vector<char> bytes;
    unsigned long long used = 0;
  };
  static bool plainName(std::string const& name);

  boost::mutex _mutex;
  unsigned long long _clock = 0;
  std::map<std::string, std::map<std::string, File>> _folders;
};

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_FAKE_FILE_MANAGER_H_
