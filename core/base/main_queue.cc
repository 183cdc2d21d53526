/*
 * Carries tasks from any thread to the main thread. Under one mutex, post() chooses between the
 * installed dispatcher and a FIFO, which runPending() drains and runUntil() drains repeatedly
 * while it waits for a condition. postAndWait() goes through post() and so follows whichever route
 * is in force. Tasks and dispatcher calls run with the mutex released, so a task may post more
 * tasks.
 */
#include "core/base/main_queue.h"

#include <cassert>
#include <deque>
#include <thread>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/log_stream.h"
#include "core/base/task_waiter.h"

namespace Base {

namespace {

// Captured during static initialisation, which runs on the main thread.
std::thread::id g_mainThread = std::this_thread::get_id();

struct QueueState {
  boost::mutex mutex;
  boost::condition_variable arrived;
  std::deque<Task> fifo;
  boost::shared_ptr<MainQueue::Dispatcher> dispatcher;
};

QueueState& state() {
  // Never destroyed: tasks may still be posted while the process exits.
  static QueueState* s = new QueueState;
  return *s;
}

bool takeOne(QueueState& s, Task& task) {
  boost::lock_guard<boost::mutex> lock(s.mutex);
  if (s.fifo.empty()) return false;
  task.swap(s.fifo.front());
  s.fifo.pop_front();
  return true;
}

}  // namespace

void MainQueue::setDispatcher(boost::shared_ptr<Dispatcher> const& dispatcher) {
  QueueState& s = state();
  std::deque<Task> waiting;
  {
    boost::lock_guard<boost::mutex> lock(s.mutex);
    s.dispatcher = dispatcher;
    // The FIFO is emptied in the same locked step that installs the dispatcher, so no later post
    // can be stranded in it. With an empty pointer nothing is taken, and the loop below never
    // dereferences it.
    if (dispatcher) waiting.swap(s.fifo);
  }
  for (Task const& task : waiting) dispatcher->post(task);
}

void MainQueue::post(Task const& task) {
  QueueState& s = state();
  boost::shared_ptr<Dispatcher> dispatcher;
  {
    boost::lock_guard<boost::mutex> lock(s.mutex);
    // This copy keeps the dispatcher alive through the call below, even if setDispatcher()
    // replaces it meanwhile.
    dispatcher = s.dispatcher;
    if (!dispatcher) {
      s.fifo.push_back(task);
      s.arrived.notify_all();
      return;
    }
  }
  dispatcher->post(task);
}

void MainQueue::postAndWait(Task const& task) {
  if (isMainThread()) {
    assert(!"MainQueue::postAndWait called on the main thread");
    LogStream() << "postAndWait on the main thread: running the task inline";
    if (task) task();
    return;
  }
  postAndWaitUntilRun([](Task const& t) { post(t); }, task);
}

bool MainQueue::isMainThread() {
  return std::this_thread::get_id() == g_mainThread;
}

void MainQueue::setMainThread() { g_mainThread = std::this_thread::get_id(); }

std::size_t MainQueue::runPending() {
  QueueState& s = state();
  std::size_t count = 0;
  Task task;
  while (takeOne(s, task)) {
    if (task) task();
    // Destroys the task's captures while the mutex is free. Otherwise takeOne() would swap the old
    // task into the queue and destroy it under the lock, where a destructor that posts would
    // deadlock.
    task.clear();
    ++count;
  }
  return count;
}

bool MainQueue::runUntil(boost::function<bool()> const& done,
                         std::chrono::milliseconds timeout) {
  QueueState& s = state();
  auto const deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    runPending();
    if (done()) return true;
    auto const now = std::chrono::steady_clock::now();
    // The condition gets one last look at the deadline. Even a zero timeout therefore drains the
    // FIFO once before giving up.
    if (now >= deadline) return done();
    // Wake for new tasks, and at least every few milliseconds to re-check
    // conditions that change without a task being posted.
    auto const slice = std::min<std::chrono::steady_clock::duration>(
        deadline - now, std::chrono::milliseconds(5));
    boost::unique_lock<boost::mutex> lock(s.mutex);
    // Checked under the mutex that post() takes, so a task that arrived after runPending() skips
    // the wait instead of sitting out the slice.
    if (s.fifo.empty()) {
      s.arrived.wait_for(lock, boost::chrono::nanoseconds(
          std::chrono::duration_cast<std::chrono::nanoseconds>(slice).count()));
    }
  }
}

}  // namespace Base
