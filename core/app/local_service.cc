/*
 * Builds the local-music service from the application object's library and lets that library make
 * the sessions.
 */
#include "core/app/local_service.h"

#include "core/contracts/i_app.h"
#include "core/app/i_local_library.h"
#include "core/model/i_session.h"

namespace Tulk {

boost::shared_ptr<LocalService> LocalService::create(
    boost::shared_ptr<SessionManager> const& sessionManager) {
  boost::shared_ptr<IApp> const app = IApp::instance();
  boost::shared_ptr<ILocalLibrary> const library =
      app ? app->localLibrary() : boost::shared_ptr<ILocalLibrary>();
  // Covers both a missing application object and one without a library, so callers must check for
  // the empty pointer. createSession relies on this test and uses _library unchecked.
  if (!library) return boost::shared_ptr<LocalService>();
  return boost::shared_ptr<LocalService>(new LocalService(sessionManager, library));
}

LocalService::LocalService(boost::shared_ptr<SessionManager> const& sessionManager,
                           boost::shared_ptr<ILocalLibrary> const& library)
    : TrivialService(sessionManager), _library(library) {}

boost::shared_ptr<ISession> LocalService::createSession() {
  return _library->createSession();
}

}  // namespace Tulk
