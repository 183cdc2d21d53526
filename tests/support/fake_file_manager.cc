/*
 * Keeps files as byte strings in nested maps, folder name to file name, and reads PNG dimensions
 * from raw bytes. One mutex guards the maps and the use counter. Writes and successful reads stamp
 * a file with the next counter value, and trimming uses those stamps to drop the least recently
 * used files first. Refused names and missing files give an empty result, not an error.
 */
#include "tests/support/fake_file_manager.h"

#include <cstring>

#include <boost/thread/lock_guard.hpp>

namespace Tulk {

// An empty string passes here, so the callers that need a real name test for that themselves; the
// prefix methods let it through, and it matches every file in the folder.
bool FakeFileManager::plainName(std::string const& name) {
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
         name != "." && name != "..";
}

void FakeFileManager::trimDirectory(std::string const& folder, long maxBytes) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  std::map<std::string, File>& files = _folders[folder];
  long total = 0;
  for (auto const& file : files) total += static_cast<long>(file.second.bytes.size());
  // Evicts the file with the lowest stamp until the total fits. With sizes 4, 5 and 6 used in that
  // order and a limit of 10, the total goes 15, 11, 6 and only the last file stays. The empty test
  // ends the loop when the limit is negative.
  while (total > maxBytes && !files.empty()) {
    auto oldest = files.begin();
    for (auto at = files.begin(); at != files.end(); ++at) {
      if (at->second.used < oldest->second.used) oldest = at;
    }
    total -= static_cast<long>(oldest->second.bytes.size());
    files.erase(oldest);
  }
}

std::vector<char> FakeFileManager::readFileWithPrefix(std::string const& folder,
                                                      std::string const& prefix) {
  if (!plainName(prefix)) return std::vector<char>();
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto const found = _folders.find(folder);
  if (found == _folders.end()) return std::vector<char>();
  for (auto& file : found->second) {
    if (file.first.compare(0, prefix.size(), prefix) == 0) {
      // A prefix read counts as a use too, which protects the file from the next trim. The first
      // match in name order wins.
      file.second.used = ++_clock;
      return file.second.bytes;
    }
  }
  return std::vector<char>();
}

void FakeFileManager::deleteFilesWithPrefix(std::string const& folder,
                                            std::string const& prefix) {
  if (!plainName(prefix)) return;
  boost::lock_guard<boost::mutex> lock(_mutex);
  std::map<std::string, File>& files = _folders[folder];
  for (auto at = files.begin(); at != files.end();) {
    if (at->first.compare(0, prefix.size(), prefix) == 0) {
      // erase returns the next iterator; advancing the erased one would be invalid.
      at = files.erase(at);
    } else {
      ++at;
    }
  }
}

std::vector<char> FakeFileManager::readFile(std::string const& folder,
                                           std::string const& name) {
  if (name.empty() || !plainName(name)) return std::vector<char>();
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto const found = _folders.find(folder);
  if (found == _folders.end()) return std::vector<char>();
  auto const file = found->second.find(name);
  if (file == found->second.end()) return std::vector<char>();
  file->second.used = ++_clock;
  return file->second.bytes;
}

void FakeFileManager::deleteFile(std::string const& folder, std::string const& name) {
  if (name.empty() || !plainName(name)) return;
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto const found = _folders.find(folder);
  if (found != _folders.end()) found->second.erase(name);
}

void FakeFileManager::writeFile(std::string const& folder, std::string const& name,
                                std::vector<char> const& bytes) {
  if (name.empty() || !plainName(name) || folder.empty()) return;
  boost::lock_guard<boost::mutex> lock(_mutex);
  File& file = _folders[folder][name];
  file.bytes = bytes;
  file.used = ++_clock;
}

void FakeFileManager::imageSize(std::vector<char> const& bytes, unsigned long& width,
                                unsigned long& height) {
  width = height = 0;
  static unsigned char const kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 24 bytes cover the signature (0 to 7), the chunk length and type (8 to 15), the width (16 to
  // 19) and the height (20 to 23), so the reads below stay in bounds. Anything else leaves both
  // sizes 0.
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kPng, 8) != 0) return;
  if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return;
  auto big = [&bytes](std::size_t at) {
    unsigned long value = 0;
    // Big-endian: bytes 00 00 01 40 give 1 * 256 + 64 = 320. The cast to unsigned char stops bytes
    // of 0x80 and above from being sign-extended over the higher bits.
    for (std::size_t i = 0; i < 4; ++i)
      value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  width = big(16);
  height = big(20);
}

}  // namespace Tulk
