/*
 * Turns a stored on/off preference into a service state and a live session. Restoring only reads
 * the preference, while connecting and disconnecting write it before they change the state. Both
 * ways of switching on end in reloadSession, which swaps the old session for a new one.
 */
#include "core/app/trivial_service.h"

#include "core/contracts/i_app.h"
#include "core/model/i_session.h"
#include "core/model/session_manager.h"

namespace Tulk {

TrivialService::TrivialService(boost::shared_ptr<SessionManager> const& sessionManager)
    : _sessionManager(sessionManager) {}

void TrivialService::restore() {
  boost::shared_ptr<IApp> const app = IApp::instance();
  // An unset preference reads as false: the service counts as on.
  bool const disabled = app && app->preferences().boolForKey(disabledKey());
  if (disabled) {
    setState(Disconnected);
    return;
  }
  // Set before the session exists, so the state stays Connected even when createSession returns
  // empty.
  setState(Connected);
  reloadSession();
}

void TrivialService::connect() {
  storeDisabled(false);
  setState(Connected);
  reloadSession();
}

void TrivialService::disconnect() {
  storeDisabled(true);
  setState(Disconnected);
  // The service holds its session weakly, so there may be nothing left to remove.
  boost::shared_ptr<ISession> const session = _session.lock();
  if (session && _sessionManager) _sessionManager->removeSession(session);
}

void TrivialService::reloadSession() {
  boost::shared_ptr<ISession> const previous = _session.lock();
  if (previous && _sessionManager) _sessionManager->removeSession(previous);
  boost::shared_ptr<ISession> const session = createSession();
  _session = session;
  // By now the previous session is already removed, so a failed creation leaves the service
  // without one.
  if (!session) return;
  if (_sessionManager) _sessionManager->addSession(session);
  session->refresh();
}

void TrivialService::storeDisabled(bool disabled) {
  boost::shared_ptr<IApp> const app = IApp::instance();
  if (app) app->preferences().setIntegerForKey(disabledKey(), disabled ? 1 : 0);
}

}  // namespace Tulk
