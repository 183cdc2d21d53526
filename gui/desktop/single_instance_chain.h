// One program per user session, claimed in more than one place at once:
// the session bus's name and the runtime folder's lock. Two launches that
// share the runtime folder (and so the settings and the stores below it)
// but not the bus (a second `dbus-run-session`, a second login on the same
// machine) still find each other through the lock.
//
// claim: each link in order; the first link that finds the place taken has
// handed the request over to its holder, and the links claimed before it
// let go again (they are ended). A launch that loses keeps nothing.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_DESKTOP_SINGLE_INSTANCE_CHAIN_H_
#define TULK_GUI_DESKTOP_SINGLE_INSTANCE_CHAIN_H_

#include <memory>
#include <vector>

#include "gui/desktop/single_instance.h"

namespace Tulk {

class SingleInstanceChain : public ISingleInstance {
 public:
  explicit SingleInstanceChain(std::vector<std::unique_ptr<ISingleInstance>> links);
  ~SingleInstanceChain() override;

  bool claim() override;
  void setActivationHandler(Handler const& handler) override;

 private:
  std::vector<std::unique_ptr<ISingleInstance>> _links;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_SINGLE_INSTANCE_CHAIN_H_
