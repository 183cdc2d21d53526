// One run of the whole program inside the test process: started in the
// order main() starts it, and taken apart again so that the next run in the
// same process, or the end of the stand-in it talks to, finds nothing of it
// still at work.
#ifndef TULK_TESTS_GUI_SHELL_PROGRAM_RUN_H_
#define TULK_TESTS_GUI_SHELL_PROGRAM_RUN_H_

#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "gui/shell/app_delegate.h"
#include "gui/shell/main_window.h"
#include "tests/gui/shell/silent_app.h"

namespace Tulk {

class ProgramRun {
 public:
  ProgramRun() = default;
  ProgramRun(ProgramRun const&) = delete;
  ProgramRun& operator=(ProgramRun const&) = delete;
  ~ProgramRun() { quit(); }

  // Makes app the process's program and launches it: its interface
  // defaults, its delegate, the main window shown between the two launch
  // steps.
  void launch(boost::shared_ptr<SilentApp> const& app);
  // launch in its two halves, for a test that wires its parts in between
  // as main() does: up to the delegate's first launch step, then the rest.
  void startLaunching(boost::shared_ptr<SilentApp> const& app);
  void finishLaunching();

  // Ends the run, if one is going: the process-wide playback lets go of
  // the song (and its session), then the delegate and the app go.
  void quit();

  bool running() const { return bool(_app); }
  boost::shared_ptr<SilentApp> const& app() const { return _app; }
  AppDelegate* delegate() const { return _delegate.get(); }
  MainWindow* window() const { return _delegate->mainWindow(); }
  // Songs in the library playlist so far; 0 before there is one.
  std::uint64_t librarySongs() const;

 private:
  boost::shared_ptr<SilentApp> _app;
  std::unique_ptr<AppDelegate> _delegate;
};

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_SHELL_PROGRAM_RUN_H_
