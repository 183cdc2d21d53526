// Per-thread interruption of blocking waits.
//
// Constructing an Interruptor installs a fresh Handle as the calling thread's
// current handle; interruptible waits (IAsyncData::waitSync) wait on that
// handle, so whoever holds the handle can cut them short from another thread.
// A thread with no installed handle cannot be interrupted.
//
// An Interruptor is made and destroyed on one thread, as a local of one task.
// Handle::interrupt may be called from any thread.

#ifndef TULK_CORE_BASE_INTERRUPTOR_H_
#define TULK_CORE_BASE_INTERRUPTOR_H_

#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

namespace Base {

class Interruptor {
 public:
  class Handle {
   public:
    Handle() : _interrupted(false) {}

    // Sets the interrupted flag (never cleared again) and wakes every wait.
    void interrupt();

    // Waiters lock this mutex, check the flag and wait on the condition.
    boost::mutex& mutex() { return _mutex; }
    boost::condition_variable& condition() { return _condition; }
    // Caller holds mutex().
    bool interruptedLocked() const { return _interrupted; }
    bool isInterrupted();

   private:
    boost::mutex _mutex;
    boost::condition_variable _condition;
    bool _interrupted;
  };

  Interruptor();
  // Empties the calling thread's slot; does not restore an earlier handle.
  ~Interruptor();

  Interruptor(Interruptor const&) = delete;
  Interruptor& operator=(Interruptor const&) = delete;

  boost::shared_ptr<Handle> const& handle() const { return _handle; }

  // The calling thread's current handle, or a new one nobody else holds.
  static boost::shared_ptr<Handle> current();

 private:
  boost::shared_ptr<Handle> _handle;
};

}  // namespace Base

#endif  // TULK_CORE_BASE_INTERRUPTOR_H_
