/*
 * Wraps one POSIX thread, started by the constructor through threadEntry. _joinable is true from a
 * successful start until join or detach gives up the handle, and the destructor relies on it.
 */
#include "core/base/thread.h"

#include <exception>
#include <stdexcept>

namespace Base {

namespace {

void* threadEntry(void* argument) {
  boost::function<void()>* function =
      static_cast<boost::function<void()>*>(argument);
  (*function)();
  delete function;
  return nullptr;
}

}  // namespace

Thread::Thread(boost::function<void()> const& function)
    : _function(function), _thread(), _joinable(false) {
  // The new thread owns this copy and deletes it after the call, so it does not depend on the
  // Thread object's lifetime.
  boost::function<void()>* copy = new boost::function<void()>(function);
  if (pthread_create(&_thread, nullptr, &threadEntry, copy) != 0) {
    delete copy;
    throw new std::runtime_error("error creating thread");
  }
  _joinable = true;
}

Thread::~Thread() {
  if (_joinable) std::terminate();
}

bool Thread::isCurrent() const {
  return pthread_equal(_thread, pthread_self()) != 0;
}

void Thread::join() {
  if (!_joinable) throw new std::runtime_error("not joinable");
  pthread_join(_thread, nullptr);
  _joinable = false;
}

void Thread::detach() {
  if (!_joinable) return;
  pthread_detach(_thread);
  _joinable = false;
}

}  // namespace Base
