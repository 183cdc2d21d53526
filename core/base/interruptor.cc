/*
 * Gives each thread a current handle through which another thread can wake its waits.
 */
#include "core/base/interruptor.h"

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

namespace Base {

namespace {
thread_local boost::shared_ptr<Interruptor::Handle> t_current;
}  // namespace

void Interruptor::Handle::interrupt() {
  boost::lock_guard<boost::mutex> lock(_mutex);
  // Set under the mutex, so a waiter that checks the flag and then sleeps under the same lock
  // cannot miss the wake-up.
  _interrupted = true;
  _condition.notify_all();
}

bool Interruptor::Handle::isInterrupted() {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _interrupted;
}

Interruptor::Interruptor() : _handle(boost::make_shared<Handle>()) {
  t_current = _handle;
}

Interruptor::~Interruptor() { t_current.reset(); }

boost::shared_ptr<Interruptor::Handle> Interruptor::current() {
  if (t_current) return t_current;
  // Without a current handle, each call returns a new one, which is not stored in t_current.
  return boost::make_shared<Handle>();
}

}  // namespace Base
