/*
 * Opens each random-access file as a descriptor owned by a PreadFile, whose reads copy into the
 * caller's scratch buffer; other environment calls go to the wrapped environment.
 */
#include "core/store/pread_env.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace Base {

namespace {

// Keeps a missing file distinct from other failures, so callers can test IsNotFound().
leveldb::Status errorOf(std::string const& name, int error) {
  if (error == ENOENT) return leveldb::Status::NotFound(name, strerror(error));
  return leveldb::Status::IOError(name, strerror(error));
}

class PreadFile : public leveldb::RandomAccessFile {
 public:
  PreadFile(std::string const& name, int fd) : _name(name), _fd(fd) {}
  ~PreadFile() override { close(_fd); }

  leveldb::Status Read(uint64_t offset, size_t n, leveldb::Slice* result,
                       char* scratch) const override {
    size_t done = 0;
    // pread may return less than asked: with n 4096 and 1000 bytes got, the next pass asks for
    // 3096 at offset + 1000. The explicit offset leaves no shared file position for concurrent
    // reads to disturb.
    while (done < n) {
      ssize_t const got = pread(_fd, scratch + done, n - done,
                                static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        *result = leveldb::Slice(scratch, 0);
        return errorOf(_name, errno);
      }
      // Not an error: the result is just shorter than n, or empty.
      if (got == 0) break;  // the end of the file
      done += static_cast<size_t>(got);
    }
    *result = leveldb::Slice(scratch, done);
    return leveldb::Status::OK();
  }

 private:
  std::string const _name;
  int const _fd;
};

}  // namespace

PreadEnv::PreadEnv(leveldb::Env* target) : leveldb::EnvWrapper(target) {}

leveldb::Env* PreadEnv::instance() {
  static PreadEnv* const env = new PreadEnv(leveldb::Env::Default());
  return env;
}

leveldb::Status PreadEnv::NewRandomAccessFile(
    std::string const& name, leveldb::RandomAccessFile** result) {
  *result = nullptr;
  int const fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errorOf(name, errno);
  *result = new PreadFile(name, fd);
  return leveldb::Status::OK();
}

}  // namespace Base
