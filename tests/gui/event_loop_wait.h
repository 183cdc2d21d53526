// Waiting in an interface test for something the event loop brings about.
#ifndef TULK_TESTS_GUI_EVENT_LOOP_WAIT_H_
#define TULK_TESTS_GUI_EVENT_LOOP_WAIT_H_

#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "core/base/executor.h"

namespace Tulk {

// Runs the event loop until done() or the time is up; whether done() came.
// The time only bounds a failure, so it is generous for a loaded machine.
// Unlike QTest::qWaitFor it neither sleeps between rounds nor deletes
// objects left for later deletion.
template <typename F>
bool waitFor(F done, int milliseconds = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Runs the event loop until everything the core queued for the GUI thread
// before this call (the deliveries of values and events published so far)
// has been delivered, and what those deliveries queued in turn, a few hand-
// overs deep: each round waits for a marker queued behind the rest. A check
// after it sees what the deliveries did, and that nothing more came of them.
inline bool deliverQueued(int milliseconds = 20000) {
  for (int round = 0; round < 3; ++round) {
    auto const reached = std::make_shared<bool>(false);
    Base::defaultExecutor()->addTask([reached] { *reached = true; });
    if (!waitFor([&reached] { return *reached; }, milliseconds)) return false;
  }
  return true;
}

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_EVENT_LOOP_WAIT_H_
