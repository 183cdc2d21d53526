// A service whose on/off choice is a stored preference ("<identifier>Disabled":
// 1 off, 0 on, absent on): switching it on makes a fresh session at once, and
// it never passes through Connecting.
//
// Thread safety: as IService. Preferences are read and written through the
// application object's preferences, which take any thread.
#ifndef TULK_CORE_APP_TRIVIAL_SERVICE_H_
#define TULK_CORE_APP_TRIVIAL_SERVICE_H_

#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/contracts/i_service.h"
#include "core/contracts/settings_keys.h"

namespace Tulk {

class ISession;
class SessionManager;

class TrivialService : public IService {
 public:
  explicit TrivialService(boost::shared_ptr<SessionManager> const& sessionManager);

  // A new session of this service; empty when it cannot make one.
  virtual boost::shared_ptr<ISession> createSession() = 0;
  // Stable across runs; names the on/off preference.
  virtual std::string identifier() const = 0;

  void restore() override;
  void connect() override;
  void disconnect() override;

  std::string disabledKey() const { return serviceDisabledKey(identifier()); }
  // Replaces the service's session in the session manager with a new one
  // and refreshes it.
  void reloadSession();

 private:
  void storeDisabled(bool disabled);

  boost::weak_ptr<ISession> _session;
  boost::shared_ptr<SessionManager> _sessionManager;
};

}  // namespace Tulk

#endif  // TULK_CORE_APP_TRIVIAL_SERVICE_H_
