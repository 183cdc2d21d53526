// An observable value. Publishing stores the value under globallock, then
// hands every connection a delivery task on the executor chosen when it
// connected; observers never run inside the publisher's call. Connecting
// delivers the current value at once, on the connecting thread, before the
// connection exists, so that an observer never starts without a value.
//
// A member-function connection lasts as long as its target; a function
// connection as long as its token. A delivery already queued holds its
// target (or token) and still runs after the holder let go. There is no
// disconnect. Publishing an equal value notifies again.
//
// Thread safety: publish, read and connect from any thread. No lock is held
// while observer code runs, so observers may publish, connect or drop tokens.

#ifndef TULK_CORE_BASE_VALUE_SIGNAL_H_
#define TULK_CORE_BASE_VALUE_SIGNAL_H_

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

#include "core/base/executor.h"
#include "core/base/global_lock.h"
#include "core/base/signal_token.h"

namespace Base {

template <typename T>
class ValueSignal {
 public:
  ValueSignal() : _value() {}
  explicit ValueSignal(T const& initial) : _value(initial) {}

  ValueSignal(ValueSignal const&) = delete;
  ValueSignal& operator=(ValueSignal const&) = delete;

  // Publishes value: stores it, then notifies every connection.
  void signal(T value) {
    {
      boost::lock_guard<boost::recursive_mutex> lock(globallock);
      _value = value;
    }
    _signal(value);
  }

  T lastValue() const {
    boost::lock_guard<boost::recursive_mutex> lock(globallock);
    return _value;
  }

  // The function receives the current value before connect returns and
  // every later value through executor. The connection lasts as long as the
  // returned token.
  boost::shared_ptr<SignalConnectionTokenBase> connect(
      boost::function<void(T)> const& function,
      boost::shared_ptr<IExecutor> const& executor) {
    // The holder's token has a count of its own, separate from the one the
    // queued deliveries hold: dropping it ends the connection at once, while
    // deliveries already queued still run.
    boost::shared_ptr<ValueConnectionToken<T>> token =
        boost::make_shared<ValueConnectionToken<T>>(function);
    boost::shared_ptr<SignalConnectionTokenBase> holder(
        token.get(), [token](SignalConnectionTokenBase*) {});
    typename Signal::slot_type slot([executor, token](T value) {
      executor->addTask([token, value] { token->signal(value); });
    });
    slot.track(holder);
    token->signal(lastValue());
    _signal.connect(slot);
    return holder;
  }

  // member is called on target with the current value before connect
  // returns, and with every later value through executor, while target lives.
  template <typename X>
  void connect(void (X::*member)(T), boost::shared_ptr<X> target,
               boost::shared_ptr<IExecutor> const& executor) {
    boost::weak_ptr<X> weak = target;
    typename Signal::slot_type slot([executor, weak, member](T value) {
      boost::shared_ptr<X> strong = weak.lock();
      if (!strong) return;
      executor->addTask([strong, member, value] { ((*strong).*member)(value); });
    });
    slot.track(target);
    T const current = lastValue();
    ((*target).*member)(current);
    _signal.connect(slot);
  }

  // How many connections the signal holds (dead ones are dropped lazily).
  std::size_t connectionCount() const { return _signal.num_slots(); }

 protected:
  typedef boost::signals2::signal<void(T)> Signal;

  Signal _signal;
  T _value;
};

// A ValueSignal whose assignment publishes.
template <typename T>
class ManagedValue : public ValueSignal<T> {
 public:
  ManagedValue() {}
  explicit ManagedValue(T const& initial) : ValueSignal<T>(initial) {}

  T operator=(T value) {
    this->signal(value);
    return value;
  }
};

}  // namespace Base

#endif  // TULK_CORE_BASE_VALUE_SIGNAL_H_
