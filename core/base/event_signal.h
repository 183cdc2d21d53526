// An observable event without a value. Each emission hands every connection
// a delivery task on the executor given when it connected; nothing runs at
// connecting time. Connections end with their target or token, as with
// ValueSignal.
//
// Thread safety: emit and connect from any thread.

#ifndef TULK_CORE_BASE_EVENT_SIGNAL_H_
#define TULK_CORE_BASE_EVENT_SIGNAL_H_

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

#include "core/base/executor.h"
#include "core/base/signal_token.h"

namespace Base {

class EventSignal {
 public:
  EventSignal() {}

  EventSignal(EventSignal const&) = delete;
  EventSignal& operator=(EventSignal const&) = delete;

  void signal() { _signal(); }

  boost::shared_ptr<SignalConnectionTokenBase> connect(
      boost::function<void()> const& function,
      boost::shared_ptr<IExecutor> const& executor) {
    // As with ValueSignal: the holder's count ends the connection, queued
    // deliveries keep the function alive until they have run.
    boost::shared_ptr<SignalConnectionToken> token =
        boost::make_shared<SignalConnectionToken>(function);
    boost::shared_ptr<SignalConnectionTokenBase> holder(
        token.get(), [token](SignalConnectionTokenBase*) {});
    Signal::slot_type slot([executor, token] {
      executor->addTask([token] { token->signal(); });
    });
    slot.track(holder);
    _signal.connect(slot);
    return holder;
  }

  template <typename X>
  void connect(void (X::*member)(), boost::shared_ptr<X> target,
               boost::shared_ptr<IExecutor> const& executor) {
    boost::weak_ptr<X> weak = target;
    Signal::slot_type slot([executor, weak, member] {
      boost::shared_ptr<X> strong = weak.lock();
      if (!strong) return;
      executor->addTask([strong, member] { ((*strong).*member)(); });
    });
    slot.track(target);
    _signal.connect(slot);
  }

  std::size_t connectionCount() const { return _signal.num_slots(); }

 private:
  typedef boost::signals2::signal<void()> Signal;

  Signal _signal;
};

}  // namespace Base

#endif  // TULK_CORE_BASE_EVENT_SIGNAL_H_
