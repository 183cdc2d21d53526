// The main thread's task queue: tasks posted here run one at a time, in the
// order posted, on the main thread.
//
// Which loop drains the queue is decided by the installed dispatcher. By
// default tasks wait in a FIFO that the main thread drains by calling
// runPending() or runUntil(); programs without a window and the tests do
// that. The desktop application installs a dispatcher that posts into its
// event loop instead.
//
// The main thread is the thread that ran the program's static initialisation
// unless setMainThread() names another.
//
// Thread safety: post, postAndWait and isMainThread may be called from any
// thread; runPending and runUntil only on the main thread.

#ifndef TULK_CORE_BASE_MAIN_QUEUE_H_
#define TULK_CORE_BASE_MAIN_QUEUE_H_

#include <chrono>
#include <cstddef>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "core/base/executor.h"

namespace Base {

class MainQueue {
 public:
  // Hands tasks to whatever loop runs on the main thread.
  class Dispatcher {
   public:
    virtual ~Dispatcher() {}
    // Arranges for the task to run on the main thread, after the tasks
    // posted before it. Called from any thread; must not run the task inline.
    virtual void post(Task const& task) = 0;
  };

  // Replaces the dispatcher. Tasks still waiting in the default FIFO are
  // handed to the new dispatcher in order. An empty pointer restores the FIFO.
  static void setDispatcher(boost::shared_ptr<Dispatcher> const& dispatcher);

  static void post(Task const& task);

  // Posts the task and waits until it has run. Calling this on the main
  // thread would wait for itself: that is a programming error, which fails
  // an assertion in debug builds and runs the task inline (with a log line)
  // otherwise.
  static void postAndWait(Task const& task);

  static bool isMainThread();
  static void setMainThread();

  // Default FIFO only: runs the tasks queued at the time of the call and
  // those they queue in turn, until the FIFO is empty. Returns how many ran.
  static std::size_t runPending();

  // Default FIFO only: runs queued tasks as they arrive until done() is
  // true or the timeout passes. Returns done()'s last answer.
  static bool runUntil(boost::function<bool()> const& done,
                       std::chrono::milliseconds timeout);
};

}  // namespace Base

#endif  // TULK_CORE_BASE_MAIN_QUEUE_H_
