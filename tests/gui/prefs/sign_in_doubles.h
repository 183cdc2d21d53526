// Doubles for the sign-in tests: a music service whose state the test sets
// and a library whose busy value it sets, both counting what they are
// asked to do.
//
// Thread safety: force and setBusy from any thread; the counters on the
// test's thread only.
#ifndef TULK_TESTS_GUI_PREFS_SIGN_IN_DOUBLES_H_
#define TULK_TESTS_GUI_PREFS_SIGN_IN_DOUBLES_H_

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/base/executor.h"
#include "core/contracts/i_service.h"
#include "tests/gui/event_loop_wait.h"
#include "tests/support/plain_session.h"

namespace Tulk {

class ScriptedService : public IService {
 public:
  explicit ScriptedService(State state = Disconnected) { force(state); }

  std::string name() const override { return "Google Music"; }
  void restore() override {}
  void connect() override { ++connects; }
  void disconnect() override { ++disconnects; }
  void force(State state) { setState(state); }

  int connects = 0;
  int disconnects = 0;
};

class BusyLibrary : public PlainSession {
 public:
  explicit BusyLibrary(bool busy = false) { setBusy(busy); }

  void refresh() override { calls.push_back("refresh"); }
  void setBusy(bool busy) { _busy.signal(busy); }

  // "refresh" per refresh; a test may add its own lines to see the order.
  std::vector<std::string> calls;
};

// Runs the GUI thread until what the core published before this call has
// been delivered.
inline bool deliverPending() {
  boost::shared_ptr<bool> const done(new bool(false));
  Base::defaultExecutor()->addTask([done] { *done = true; });
  return waitFor([done] { return *done; });
}

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_PREFS_SIGN_IN_DOUBLES_H_
