// Waiting in an interface test for something the event loop brings about.
#ifndef TULK_TESTS_GUI_EVENT_LOOP_WAIT_H_
#define TULK_TESTS_GUI_EVENT_LOOP_WAIT_H_

#include <QCoreApplication>
#include <QElapsedTimer>

namespace Tulk {

// Runs the event loop until done() or the time is up; whether done() came.
// Unlike QTest::qWaitFor it neither sleeps between rounds nor deletes
// objects left for later deletion.
template <typename F>
bool waitFor(F done, int milliseconds = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_EVENT_LOOP_WAIT_H_
