// The desktop program's start-up and event loop, shared by main() and the
// launch benchmark: the application object and the settings defaults
// before anything else, then the windows and the core's start-up, then the
// event loop. Closing the main window hides it; Quit ends the program
// (QuitSequence), a later launch only shows the running one's window.
//
// Thread safety: call once, on the process's main thread.
#ifndef TULK_GUI_SHELL_TULK_MAIN_H_
#define TULK_GUI_SHELL_TULK_MAIN_H_

#include <functional>

namespace Tulk {

class AppDelegate;

// Runs the program and ends the process with its exit status (the core is
// not stopped in order: its objects end with the process). launched, when
// given, runs once the main window is shown and launching has finished,
// before the event loop.
[[noreturn]] void runTulk(int& argc, char** argv,
                          std::function<void(AppDelegate&)> const& launched = nullptr);

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_TULK_MAIN_H_
