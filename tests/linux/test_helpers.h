// Small fixtures shared by the Linux layer's tests: a scratch folder removed
// afterwards, and a thread-safe capture of the debug log.
#ifndef TULK_TESTS_LINUX_TEST_HELPERS_H_
#define TULK_TESTS_LINUX_TEST_HELPERS_H_

#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/log_stream.h"

namespace Tulk {
namespace Testing {

// A fresh folder below $TULK_TEST_SCRATCH (or /tmp), removed with its
// contents when the object goes.
class ScratchFolder {
 public:
  ScratchFolder() {
    char const* scratch = std::getenv("TULK_TEST_SCRATCH");
    std::string pattern =
        std::string(scratch && scratch[0] ? scratch : "/tmp") + "/linux-XXXXXX";
    char* made = ::mkdtemp(&pattern[0]);
    _path = made ? made : "";
  }
  ~ScratchFolder() {
    std::error_code error;
    if (!_path.empty()) std::filesystem::remove_all(_path, error);
  }
  ScratchFolder(ScratchFolder const&) = delete;
  ScratchFolder& operator=(ScratchFolder const&) = delete;

  std::string const& path() const { return _path; }
  std::string file(std::string const& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

// Collects the log lines written while it lives, from any thread.
class LogCapture {
 public:
  LogCapture() {
    _previous = Base::LogStream::setSink([this](std::string const& line) {
      std::lock_guard<std::mutex> lock(_mutex);
      _lines.push_back(line);
    });
  }
  ~LogCapture() { Base::LogStream::setSink(_previous); }
  LogCapture(LogCapture const&) = delete;
  LogCapture& operator=(LogCapture const&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lines;
  }

 private:
  mutable std::mutex _mutex;
  std::vector<std::string> _lines;
  Base::LogStream::Sink _previous;
};

}  // namespace Testing
}  // namespace Tulk

#endif  // TULK_TESTS_LINUX_TEST_HELPERS_H_
