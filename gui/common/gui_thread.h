// Runs a function on the GUI thread, after the events already queued.
// With a context object (living on the GUI thread), the function is dropped
// if the context goes first.
//
// Thread safety: callable from any thread; without a QApplication (the
// program is ending) nothing runs.
#ifndef TULK_GUI_COMMON_GUI_THREAD_H_
#define TULK_GUI_COMMON_GUI_THREAD_H_

#include <functional>

class QObject;

namespace Tulk {

void runOnGuiThread(std::function<void()> task);
void runOnGuiThread(QObject* context, std::function<void()> task);

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_GUI_THREAD_H_
