/*
 * Stores whole files in folders and answers lookups from listings kept in memory, which all
 * managers in the process share. A folder is read from disk on its first use in a generation;
 * after that the operations update its listing themselves, so files added by others stay unseen
 * until a new manager starts the next generation. The cache mutex guards finding a listing and
 * each listing's own mutex guards the work in its folder. The first is released before the second
 * is taken.
 */
#include "core/linux/posix_file_manager.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include "core/base/log_stream.h"
#include "core/linux/image_header.h"

namespace Tulk {

namespace {

// "/a/b//" and "/a/b" are one folder.
std::string folderKey(std::string folder) {
  // The size test keeps the root folder: "/" stays "/" instead of becoming empty.
  while (folder.size() > 1 && folder[folder.size() - 1] == '/') {
    folder.erase(folder.size() - 1);
  }
  return folder;
}

std::string pathOf(std::string const& folder, std::string const& name) {
  return folder == "/" ? folder + name : folder + "/" + name;
}

// A name that stays inside the folder it is joined to. Prefixes may be
// empty (they then match every file); file names may not.
bool isPlainName(std::string const& name, bool mayBeEmpty) {
  if (name.empty()) return mayBeEmpty;
  if (name == "." || name == "..") return false;
  // A slash would lead into another folder, and a NUL would cut the path short once it is passed
  // on as a C string.
  return name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Checks the arguments before any disk access. A refusal is only logged, so the caller sees an
// empty result or no effect.
bool acceptable(char const* operation, std::string const& folder,
                std::string const& name, bool mayBeEmpty) {
  if (folder.empty()) {
    Base::LogStream() << "file manager: " << operation
                      << " refused: no folder given";
    return false;
  }
  if (!isPlainName(name, mayBeEmpty)) {
    Base::LogStream() << "file manager: " << operation
                      << " refused: not a plain file name: \"" << name << "\"";
    return false;
  }
  return true;
}

bool startsWith(std::string const& name, std::string const& prefix) {
  // A name shorter than the prefix compares unequal, and an empty prefix equals the empty start of
  // any name.
  return name.compare(0, prefix.size(), prefix) == 0;
}

bool earlier(timespec const& a, timespec const& b) {
  // Nanoseconds decide only within the same second: 10 s 900 ns is earlier than 11 s 5 ns.
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

timespec now() {
  timespec time;
  ::clock_gettime(CLOCK_REALTIME, &time);
  return time;
}

// Appends to bytes until the end of the file. After a failure the part already read is still
// there, and readEntry clears it.
bool readAll(int fd, std::vector<char>& bytes) {
  char buffer[65536];
  for (;;) {
    ssize_t const got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      // A signal interrupted the call before any data arrived; the read is simply repeated.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
}

bool writeAll(int fd, std::vector<char> const& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t const put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take less than it was offered: with 60 of 100 bytes taken, the next round offers
    // the 40 from offset 60.
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

// Each new manager makes the listings stale for the existing ones too, so the next operation on
// any folder reads the disk again.
PosixFileManager::PosixFileManager() { startGeneration(); }

PosixFileManager::~PosixFileManager() {}

PosixFileManager::ListingCache& PosixFileManager::listingCache() {
  static ListingCache cache;
  return cache;
}

void PosixFileManager::startGeneration() {
  ListingCache& cache = listingCache();
  boost::shared_ptr<Listings> fresh = boost::make_shared<Listings>();
  boost::lock_guard<boost::mutex> lock(cache._mutex);
  // The swap leaves the old listings in fresh, which was declared before the lock and so is
  // released after the mutex is free.
  cache._listings.swap(fresh);
  // The old generation goes with the last operation still using one of its
  // lists.
}

// Returns the folder's shared listing, which stays valid for the caller even if a new generation
// starts meanwhile. The disk is read under the cache mutex, so two threads asking for the same new
// folder read it once, and nobody sees a half-filled listing.
boost::shared_ptr<PosixFileManager::Listing> PosixFileManager::listingOf(
    std::string const& folder) {
  std::string const key = folderKey(folder);
  ListingCache& cache = listingCache();
  boost::lock_guard<boost::mutex> lock(cache._mutex);
  if (!cache._listings) cache._listings = boost::make_shared<Listings>();
  boost::shared_ptr<Listing>& listing = (*cache._listings)[key];
  if (!listing) {
    listing = boost::make_shared<Listing>();
    readListing(key, *listing);
  }
  return listing;
}

void PosixFileManager::readListing(std::string const& folder,
                                   Listing& listing) {
  DIR* directory = ::opendir(folder.c_str());
  if (!directory) return;  // a missing folder has no files
  // This descriptor belongs to the directory stream and is closed with it.
  int const fd = ::dirfd(directory);
  while (dirent* item = ::readdir(directory)) {
    std::string const name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat status;
    // Links are not followed, so a symbolic link fails the regular-file test below. A file that
    // vanished since readdir is skipped.
    if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (!S_ISREG(status.st_mode)) continue;
    Entry entry;
    entry._name = name;
    entry._size = static_cast<uint64_t>(status.st_size);
    entry._accessed = status.st_atim;
    listing._entries.push_back(entry);
  }
  ::closedir(directory);
}

// Removes the least recently used files until the rest fit. With sizes 40, 30 and 50 from oldest
// to newest and a limit of 60, the sum goes from 120 to 80 to 50, and the last file stays.
void PosixFileManager::trimDirectory(std::string const& folder, long maxBytes) {
  if (!acceptable("trim", folder, std::string(), true)) return;
  std::string const key = folderKey(folder);
  boost::shared_ptr<Listing> listing = listingOf(key);
  boost::lock_guard<boost::mutex> lock(listing->_mutex);
  std::vector<Entry>& entries = listing->_entries;

  // A negative limit counts as 0; converted directly it would become a huge unsigned number and
  // nothing would be trimmed.
  uint64_t const limit = maxBytes < 0 ? 0 : static_cast<uint64_t>(maxBytes);
  uint64_t sum = 0;
  for (Entry const& entry : entries) sum += entry._size;
  if (sum <= limit) return;

  // Positions are sorted instead of entries, so the listing keeps its order and files with equal
  // times go in that order.
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&entries](std::size_t a, std::size_t b) {
                     return earlier(entries[a]._accessed, entries[b]._accessed);
                   });
  std::vector<bool> removed(entries.size(), false);
  for (std::size_t index : order) {
    Entry const& entry = entries[index];
    ::unlink(pathOf(key, entry._name).c_str());  // already gone is fine
    removed[index] = true;
    sum -= entry._size;
    if (sum <= limit) break;
  }
  std::vector<Entry> kept;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!removed[i]) kept.push_back(entries[i]);
  }
  entries.swap(kept);
}

// The caller holds the listing's mutex, as the entry is changed here. An empty result can mean a
// failed open, a failed read or an empty file.
std::vector<char> PosixFileManager::readEntry(std::string const& folder,
                                             Entry& entry) {
  std::vector<char> bytes;
  int const fd = ::open(pathOf(folder, entry._name).c_str(),
                        O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return bytes;
  if (readAll(fd, bytes)) {
    // The read is a use: keep the file from being trimmed first, now and
    // after the next listing.
    timespec const times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
    ::futimens(fd, times);
    // trimDirectory sorts by the time in the listing and does not ask the disk again, so the use
    // must be recorded here as well.
    entry._accessed = now();
  } else {
    bytes.clear();
  }
  ::close(fd);
  return bytes;
}

// Reads the first match in listing order, which for a prefix need not be the newest file. If that
// one cannot be read the result is empty; later matches are not tried. The mutex is held
// throughout, so writes and trims through this class wait.
template <typename Matches>
std::vector<char> PosixFileManager::readFirst(std::string const& folder,
                                              Matches const& matches) {
  std::string const key = folderKey(folder);
  boost::shared_ptr<Listing> listing = listingOf(key);
  boost::lock_guard<boost::mutex> lock(listing->_mutex);
  for (Entry& entry : listing->_entries) {
    if (matches(entry._name)) return readEntry(key, entry);
  }
  return std::vector<char>();
}

template <typename Matches>
void PosixFileManager::deleteMatching(std::string const& folder,
                                      Matches const& matches) {
  std::string const key = folderKey(folder);
  boost::shared_ptr<Listing> listing = listingOf(key);
  boost::lock_guard<boost::mutex> lock(listing->_mutex);
  std::vector<Entry> kept;
  for (Entry const& entry : listing->_entries) {
    if (matches(entry._name)) {
      ::unlink(pathOf(key, entry._name).c_str());
    } else {
      kept.push_back(entry);
    }
  }
  listing->_entries.swap(kept);
}

std::vector<char> PosixFileManager::readFileWithPrefix(
    std::string const& folder, std::string const& prefix) {
  if (!acceptable("read", folder, prefix, true)) return std::vector<char>();
  return readFirst(folder, [&prefix](std::string const& name) {
    return startsWith(name, prefix);
  });
}

std::vector<char> PosixFileManager::readFile(std::string const& folder,
                                             std::string const& name) {
  if (!acceptable("read", folder, name, false)) return std::vector<char>();
  return readFirst(folder,
                   [&name](std::string const& other) { return other == name; });
}

void PosixFileManager::deleteFilesWithPrefix(std::string const& folder,
                                             std::string const& prefix) {
  if (!acceptable("delete", folder, prefix, true)) return;
  deleteMatching(folder, [&prefix](std::string const& name) {
    return startsWith(name, prefix);
  });
}

void PosixFileManager::deleteFile(std::string const& folder,
                                  std::string const& name) {
  if (!acceptable("delete", folder, name, false)) return;
  deleteMatching(folder,
                 [&name](std::string const& other) { return other == name; });
}

void PosixFileManager::writeFile(std::string const& folder,
                                 std::string const& name,
                                 std::vector<char> const& bytes) {
  if (!acceptable("write", folder, name, false)) return;
  std::string const key = folderKey(folder);
  // Listed before the temporary file exists, so the listing never holds it.
  boost::shared_ptr<Listing> listing = listingOf(key);
  boost::lock_guard<boost::mutex> lock(listing->_mutex);
  // A failed write leaves the target untouched, so the old entry still describes it.
  if (!writeAtomically(key, name, bytes)) return;

  Entry written;
  written._name = name;
  written._size = bytes.size();
  written._accessed = now();
  // Overwriting replaces the entry; a second one for the same name would count its size twice when
  // trimming.
  for (Entry& entry : listing->_entries) {
    if (entry._name == name) {
      entry = written;
      return;
    }
  }
  listing->_entries.push_back(written);
}

// Writes a temporary file and renames it over the target, so a reader finds either the old content
// or the complete new one. The caller holds the listing's mutex.
bool PosixFileManager::writeAtomically(std::string const& folder,
                                       std::string const& name,
                                       std::vector<char> const& bytes) {
  // Same folder as the target, so that the rename cannot cross file systems.
  std::string temporary = pathOf(folder, ".write-XXXXXX");
  // The call replaces the X's in place, so the string then holds the real name needed by the
  // rename and the unlink.
  int const fd = ::mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) {
    Base::LogStream() << "file manager: cannot write " << pathOf(folder, name)
                      << ": " << ::strerror(errno);
    return false;
  }
  // The data must be on disk before the rename makes it the file; a short
  // write (a full disk) must never replace a good file.
  bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  // Saved at once, because the close and unlink that follow may change errno.
  int error = written ? 0 : errno;
  // The descriptor is closed even after a failed write, but a close error is recorded only if
  // nothing failed before it.
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  std::string const target = pathOf(folder, name);
  if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
    written = false;
    error = errno;
  }
  // Whichever step failed, the temporary file is removed and the first error is the one logged.
  if (!written) {
    ::unlink(temporary.c_str());
    Base::LogStream() << "file manager: cannot write " << target << ": "
                      << ::strerror(error);
  }
  return written;
}

void PosixFileManager::imageSize(std::vector<char> const& bytes,
                                 unsigned long& width, unsigned long& height) {
  ImageHeader::pixelSize(bytes.data(), bytes.size(), width, height);
}

}  // namespace Tulk
