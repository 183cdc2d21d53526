// Small helpers of the shell's interface tests.
#ifndef TULK_TESTS_GUI_SHELL_GUI_TEST_UTIL_H_
#define TULK_TESTS_GUI_SHELL_GUI_TEST_UTIL_H_

#include <string>

#include <QTemporaryDir>

namespace Tulk {

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
 public:
  std::string path() const { return _dir.path().toStdString(); }
  std::string path(std::string const& name) const { return path() + "/" + name; }

 private:
  QTemporaryDir _dir;
};

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_SHELL_GUI_TEST_UTIL_H_
