// One program per user session. The first process claims the session's
// place; a later launch finds it taken, hands its request (show the main
// window) to the first process and ends without opening anything else.
//
// Thread safety: GUI thread only; the activation handler runs there, from
// the event loop.
#ifndef TULK_GUI_DESKTOP_SINGLE_INSTANCE_H_
#define TULK_GUI_DESKTOP_SINGLE_INSTANCE_H_

#include <functional>
#include <memory>

#include <QDBusConnection>
#include <QString>

namespace Tulk {

class ISingleInstance {
 public:
  typedef std::function<void()> Handler;

  virtual ~ISingleInstance() {}

  // True when this process is now the session's program. False when
  // another one holds the place; that one has then been asked to show its
  // window (as far as it could be reached) and this process should end.
  virtual bool claim() = 0;
  // What the claiming process does when a later launch asks for it.
  virtual void setActivationHandler(Handler const& handler) = 0;
};

// The session bus's name when there is a session bus (DBusSingleInstance),
// and a lock in the user's runtime folder (LockFileSingleInstance) in any
// case: launches on different buses share the runtime folder's settings
// and stores, so they are one session's program too (SingleInstanceChain).
std::unique_ptr<ISingleInstance> makeSingleInstance(QDBusConnection const& bus,
                                                    QString const& runtimeFolder);
// On the session bus and in $XDG_RUNTIME_DIR.
std::unique_ptr<ISingleInstance> makeSingleInstance();

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_SINGLE_INSTANCE_H_
