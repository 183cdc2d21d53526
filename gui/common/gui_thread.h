// Runs a function on the GUI thread, after the events already queued.
//
// Thread safety: callable from any thread; without a QApplication (the
// program is ending) nothing runs.
#ifndef TULK_GUI_COMMON_GUI_THREAD_H_
#define TULK_GUI_COMMON_GUI_THREAD_H_

#include <functional>

namespace Tulk {

void runOnGuiThread(std::function<void()> task);

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_GUI_THREAD_H_
