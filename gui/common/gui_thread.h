// Hands work between the GUI thread and other threads through Qt.
//
// runOnGuiThread runs a function on the GUI thread, after the events already
// queued. With a context object (living on the GUI thread), the function is
// dropped if the context goes first. Callable from any thread; without a
// QApplication (the program is ending) nothing runs.
//
// runOnPool runs a function on one of the pool's threads. Callable from any
// thread.
//
// Everything the caller did before the call is seen by the function.
#ifndef TULK_GUI_COMMON_GUI_THREAD_H_
#define TULK_GUI_COMMON_GUI_THREAD_H_

#include <functional>

class QObject;
class QThreadPool;

namespace Tulk {

void runOnGuiThread(std::function<void()> task);
void runOnGuiThread(QObject* context, std::function<void()> task);
void runOnPool(QThreadPool& pool, std::function<void()> task);

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_GUI_THREAD_H_
