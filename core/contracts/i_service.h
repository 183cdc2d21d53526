// An account or music source the user can switch on and off. While on, it
// contributes one session to the session manager. Its connection state is an
// observable value: the sign-in button, start-up and the preferences model
// follow it.
//
// Thread safety: state and stateSignal from any thread; every store of the
// state notifies its observers after the value lock is released, also when
// the value did not change. restore, connect and disconnect run on their
// caller's thread (the main thread in the program).
#ifndef TULK_CORE_CONTRACTS_I_SERVICE_H_
#define TULK_CORE_CONTRACTS_I_SERVICE_H_

#include <chrono>
#include <cstdint>
#include <string>

#include "core/base/value_signal.h"

namespace Tulk {

class IService {
 public:
  enum State : std::int32_t { Disconnected = 0, Connecting = 1, Connected = 2 };

  // Stores and announces Disconnected.
  IService();
  virtual ~IService();

  // The display name ("Google Music", "Local Music").
  virtual std::string name() const = 0;
  // Brings the service back to the on/off choice stored by the last run.
  virtual void restore() = 0;
  // Switches on or signs in.
  virtual void connect() = 0;
  // Switches off or signs out.
  virtual void disconnect() = 0;
  // The program ends: nothing more is sent, and what a request under way
  // changes is waited for and stored, for at most limit; whether all of it
  // was. Blocks the calling thread (not the main thread). Stays switched
  // on for the next start. The default has nothing to wait for.
  virtual bool settleForQuit(std::chrono::milliseconds limit);

  // Connecting delivers the current state at once.
  Base::ValueSignal<State>& stateSignal() { return _state; }
  State state() const { return _state.lastValue(); }

 protected:
  void setState(State state) { _state.signal(state); }

  Base::ValueSignal<State> _state;
};

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_I_SERVICE_H_
