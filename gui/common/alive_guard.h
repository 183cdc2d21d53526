// A guard for callbacks of an object that is no QObject and has none to
// hand as a context (the sign-in window the core owns through IWebWindow,
// for one): a function it posts to run later, calling back into itself, is
// wrapped with its guard; once the guard is gone (with its owner) the
// wrapped function does nothing. Core connections do not use it: they are
// guarded by the context object of connectOnGuiThread (gui_connection.h).
//
// Thread safety: the owner is destroyed on the thread that runs the
// wrapped functions (the main thread).
#ifndef TULK_GUI_COMMON_ALIVE_GUARD_H_
#define TULK_GUI_COMMON_ALIVE_GUARD_H_

#include <memory>
#include <utility>

namespace Tulk {

class AliveGuard {
 public:
  AliveGuard() : _alive(std::make_shared<char>(0)) {}
  AliveGuard(AliveGuard const&) = delete;
  AliveGuard& operator=(AliveGuard const&) = delete;

  template <typename F>
  auto operator()(F function) const {
    std::weak_ptr<char> const alive = _alive;
    return [alive, function](auto&&... args) {
      if (!alive.expired()) function(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<char> _alive;
};

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_ALIVE_GUARD_H_
