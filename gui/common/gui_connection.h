// The one way the interface connects to the core's values and events:
// every delivery runs on the GUI thread, after the call that published it
// has returned (through the core's default executor, which the program
// drains in the Qt event loop), and asserts that it does.
//
// The function runs only while the context lives, so a delivery already
// queued when its receiver goes is dropped (dropping the token alone is not
// enough: a delivery may be queued already). Pass the receiver itself, or,
// for a receiver that is no QObject, a QObject member of it (its last
// member, so that it goes first). A null context leaves the function
// unguarded: only for a function that outlives every delivery (tests).
// The first value of a ValueSignal is delivered at once, inside the call,
// as the signal does it: connect on the GUI thread.
//
// The connection lasts as long as the returned token.
//
// Thread safety: call on the GUI thread.
#ifndef TULK_GUI_COMMON_GUI_CONNECTION_H_
#define TULK_GUI_COMMON_GUI_CONNECTION_H_

#include <utility>

#include <QPointer>

#include <boost/shared_ptr.hpp>

#include "core/base/executor.h"
#include "core/base/signal_token.h"

class QObject;

namespace Tulk {

// Asserts (in debug builds) that the caller runs on the GUI thread.
void assertOnGuiThread();

// signal: a Base::ValueSignal, Base::EventSignal or one of their
// connectors. function takes the signal's value (or nothing).
template <typename Signal, typename Function>
boost::shared_ptr<Base::SignalConnectionTokenBase> connectOnGuiThread(Signal&& signal,
                                                                      QObject* context,
                                                                      Function function) {
  QPointer<QObject> const guard(context);
  bool const guarded = context != nullptr;
  return signal.connect(
      [guard, guarded, function = std::move(function)](auto const&... value) {
        assertOnGuiThread();
        if (guarded && !guard) return;
        function(value...);
      },
      Base::defaultExecutor());
}

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_GUI_CONNECTION_H_
