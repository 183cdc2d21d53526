// The file manager on Linux: a cache folder whose files are found by name
// prefix, trimmed to a byte limit by deleting the least recently accessed
// files, and written atomically; plus the pixel size of encoded images, read
// from their headers.
//
// To avoid listing a folder on every call, the file managers of the process
// share one listing cache: each folder is listed once (regular files of its
// top level, with their sizes and access times, in the order the file system
// gives them) and the list is then kept up to date by the file managers' own
// writes, reads and deletions. Files that other programs add or remove are
// not seen until a new file manager is made: constructing one starts a fresh,
// empty cache. Sub-folders, links and other non-regular entries are not
// files of the cache and are left alone.
//
// Access times are kept by the file manager itself (a read through it marks
// the file as used now, in the list and on disk) rather than trusted to the
// file system, which with relatime or noatime mounts updates them rarely or
// never.
//
// Names and prefixes must be plain file names: one that is empty (a name),
// contains "/" or a NUL byte, or is "." or "..", is refused with a log line,
// and so is an empty folder path, so that nothing outside the folder is ever
// touched. Writes go to a temporary file in the same folder that is flushed
// to disk and then renamed over the target: a reader sees the earlier file or
// the whole new one, and a failed write leaves the earlier file as it was.
// Other failures are silent, as the interface asks: failed reads give empty
// results, failed deletions are skipped.
//
// Thread safety: every operation may be called from any thread. Operations on
// one folder run one after another (the folder's list is locked for the
// whole operation, file contents included).
#ifndef TULK_CORE_LINUX_POSIX_FILE_MANAGER_H_
#define TULK_CORE_LINUX_POSIX_FILE_MANAGER_H_

#include <time.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "core/contracts/i_file_manager.h"

namespace Tulk {

class PosixFileManager : public IFileManager {
 public:
  // Starts a new generation of the shared listing cache.
  PosixFileManager();
  ~PosixFileManager() override;

  PosixFileManager(PosixFileManager const&) = delete;
  PosixFileManager& operator=(PosixFileManager const&) = delete;

  void trimDirectory(std::string const& folder, long maxBytes) override;
  std::vector<char> readFileWithPrefix(std::string const& folder,
                                       std::string const& prefix) override;
  void deleteFilesWithPrefix(std::string const& folder,
                             std::string const& prefix) override;
  std::vector<char> readFile(std::string const& folder,
                             std::string const& name) override;
  void deleteFile(std::string const& folder, std::string const& name) override;
  void writeFile(std::string const& folder, std::string const& name,
                 std::vector<char> const& bytes) override;
  void imageSize(std::vector<char> const& bytes, unsigned long& width,
                 unsigned long& height) override;

 private:
  struct Entry {
    std::string _name;
    uint64_t _size;
    timespec _accessed;
  };
  struct Listing {
    boost::mutex _mutex;
    std::vector<Entry> _entries;
  };
  typedef std::unordered_map<std::string, boost::shared_ptr<Listing>> Listings;
  // The lists of the current generation, shared by every file manager.
  struct ListingCache {
    boost::mutex _mutex;
    boost::shared_ptr<Listings> _listings;
  };

  static ListingCache& listingCache();

  // The folder's list, read from disk when this generation has none yet.
  static boost::shared_ptr<Listing> listingOf(std::string const& folder);
  static void readListing(std::string const& folder, Listing& listing);
  static void startGeneration();

  // Reads the listed file, marking it used; empty when the read fails.
  static std::vector<char> readEntry(std::string const& folder, Entry& entry);
  // The bytes of the first listed file the test accepts.
  template <typename Matches>
  static std::vector<char> readFirst(std::string const& folder,
                                     Matches const& matches);
  // Deletes every listed file the test accepts.
  template <typename Matches>
  static void deleteMatching(std::string const& folder, Matches const& matches);

  // Writes through a temporary file and a rename; true when the target now
  // holds the bytes.
  static bool writeAtomically(std::string const& folder,
                              std::string const& name,
                              std::vector<char> const& bytes);
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_POSIX_FILE_MANAGER_H_
