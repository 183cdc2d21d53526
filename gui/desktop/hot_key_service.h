// System-wide hot keys as the shortcuts controller uses them: a key
// combination is registered under an id and reported by that id when it is
// pressed, whichever program is in front. A combination that is held
// already (by this service or by another program) is refused.
//
// Thread safety: main thread only; the handler is called there.
#ifndef TULK_GUI_DESKTOP_HOT_KEY_SERVICE_H_
#define TULK_GUI_DESKTOP_HOT_KEY_SERVICE_H_

#include <functional>

#include <QKeyCombination>

namespace Tulk {

class IHotKeyService {
 public:
  typedef std::function<void(int id)> Handler;

  virtual ~IHotKeyService() {}
  // False where hot keys cannot work (no X11 display).
  virtual bool isAvailable() const = 0;
  virtual bool registerHotKey(int id, QKeyCombination combination) = 0;
  virtual void unregisterAll() = 0;
  virtual void setHandler(Handler const& handler) = 0;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_HOT_KEY_SERVICE_H_
