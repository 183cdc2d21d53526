// One program per user session. The first process claims the session's
// place; a later launch finds it taken, hands its request (show the main
// window) to the first process and ends without opening anything else.
// The request carries the later launch's start-up id (the desktop's
// DESKTOP_STARTUP_ID, "" when there is none): the first process shows its
// window under it, so that the desktop gives that window the focus and ends
// the launch's busy feedback.
//
// Thread safety: GUI thread only; the activation handler runs there, from
// the event loop.
#ifndef TULK_GUI_DESKTOP_SINGLE_INSTANCE_H_
#define TULK_GUI_DESKTOP_SINGLE_INSTANCE_H_

#include <functional>
#include <memory>
#include <string>

#include <QDBusConnection>
#include <QString>

namespace Tulk {

class ISingleInstance {
 public:
  typedef std::function<void(std::string const& startupId)> Handler;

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
// startupId: this launch's own, handed over when it loses.
std::unique_ptr<ISingleInstance> makeSingleInstance(QDBusConnection const& bus,
                                                    QString const& runtimeFolder,
                                                    std::string const& startupId);
// On the session bus and in $XDG_RUNTIME_DIR.
std::unique_ptr<ISingleInstance> makeSingleInstance(std::string const& startupId);

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_SINGLE_INSTANCE_H_
