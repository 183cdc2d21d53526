// Connect-only views of signals, which interfaces hand out so that only the
// owner publishes. A view is valid as long as the signal's owner lives.

#ifndef TULK_CORE_BASE_CONNECTOR_H_
#define TULK_CORE_BASE_CONNECTOR_H_

#include "core/base/event_signal.h"
#include "core/base/executor.h"
#include "core/base/value_signal.h"

namespace Base {

template <typename S>
class Connector {
 public:
  explicit Connector(S& signal) : _signal(&signal) {}

  template <typename F>
  boost::shared_ptr<SignalConnectionTokenBase> connect(
      F const& function, boost::shared_ptr<IExecutor> const& executor) {
    return _signal->connect(function, executor);
  }

  // Member-function connection delivering through the default executor.
  template <typename M, typename X>
  void connect(M member, boost::shared_ptr<X> target) {
    _signal->connect(member, target, defaultExecutor());
  }

 protected:
  S* _signal;
};

template <typename T>
class ValueConnector : public Connector<ValueSignal<T>> {
 public:
  explicit ValueConnector(ValueSignal<T>& signal)
      : Connector<ValueSignal<T>>(signal) {}

  // The current value; leaves no connection behind.
  T value() const { return this->_signal->lastValue(); }
};

inline Connector<EventSignal> connector(EventSignal& signal) {
  return Connector<EventSignal>(signal);
}

template <typename T>
ValueConnector<T> connector(ValueSignal<T>& signal) {
  return ValueConnector<T>(signal);
}

}  // namespace Base

#endif  // TULK_CORE_BASE_CONNECTOR_H_
