// File access for a cache folder whose files are found by name prefix, kept
// under a byte limit and written so that readers never see half a file; plus
// the pixel size of an encoded image. Implemented by the platform; the
// album-art cache is its user, each cache with a file manager of its own.
//
// Failures are never reported: reads give empty results, failed writes and
// deletions leave the folder as it was. Names and prefixes are plain file
// names: one containing "/" (or the name "." or "..") is refused.
//
// Thread safety: implementations may be called from several threads at once;
// operations on one folder run one after another.
#ifndef TULK_CORE_CONTRACTS_I_FILE_MANAGER_H_
#define TULK_CORE_CONTRACTS_I_FILE_MANAGER_H_

#include <string>
#include <vector>

namespace Tulk {

class IFileManager {
 public:
  virtual ~IFileManager() {}

  // Deletes files of the folder, least recently accessed first, until their
  // total size is at most maxBytes.
  virtual void trimDirectory(std::string const& folder, long maxBytes) = 0;
  // The bytes of the first file of the folder whose name begins with prefix;
  // empty when there is none.
  virtual std::vector<char> readFileWithPrefix(std::string const& folder,
                                               std::string const& prefix) = 0;
  // Deletes every file of the folder whose name begins with prefix.
  virtual void deleteFilesWithPrefix(std::string const& folder,
                                     std::string const& prefix) = 0;
  // The bytes of the file of exactly that name; empty when there is none.
  virtual std::vector<char> readFile(std::string const& folder,
                                     std::string const& name) = 0;
  // Deletes the file of exactly that name; nothing when there is none.
  virtual void deleteFile(std::string const& folder,
                          std::string const& name) = 0;
  // Writes bytes to the file name in the folder so that a reader sees either
  // the earlier file or the whole new one.
  virtual void writeFile(std::string const& folder, std::string const& name,
                         std::vector<char> const& bytes) = 0;
  // The pixel size of the image the bytes encode; 0 by 0 when they are no
  // image.
  virtual void imageSize(std::vector<char> const& bytes, unsigned long& width,
                         unsigned long& height) = 0;
};

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_I_FILE_MANAGER_H_
