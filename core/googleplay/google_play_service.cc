#include "core/googleplay/google_play_service.h"

#include <boost/thread/locks.hpp>
#include <chrono>
#include <thread>

#include "core/contracts/i_app.h"
#include "core/contracts/i_keychain.h"
#include "core/base/background_executor.h"
#include "core/base/shared_from_this.h"
#include "core/googleplay/google_play_session_impl.h"
#include "core/model/session_manager.h"

namespace Tulk {

namespace {

boost::shared_ptr<IKeychain> appKeychain() {
  boost::shared_ptr<IApp> app = IApp::instance();
  return app ? app->keychain() : boost::shared_ptr<IKeychain>();
}

}  // namespace

GooglePlayService::GooglePlayService(boost::shared_ptr<SessionManager> const& sessionManager)
    : _sessionManager(sessionManager) {}

GooglePlayService::~GooglePlayService() {}

boost::shared_ptr<GooglePlayService> GooglePlayService::create(
    boost::shared_ptr<SessionManager> const& sessionManager) {
  return Base::SharedFromThis<GooglePlayService>(sessionManager).get();
}

std::string GooglePlayService::keychainItemName() {
  return GooglePlaySessionImpl::kKeychainItemName;
}

boost::shared_ptr<GooglePlaySessionImpl> GooglePlayService::session() {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _session.lock();
}

void GooglePlayService::restore() {
  boost::shared_ptr<IKeychain> keychain = appKeychain();
  if (keychain && !keychain->userName(keychainItemName()).empty()) connect();
}

void GooglePlayService::connect() {
  boost::shared_ptr<GooglePlayService> self = shared_from_this();
  unsigned generation;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    // A second connect would open the same store while the first holds it.
    if (_running != 0 && _running == _generation) return;
    generation = ++_generation;
    _running = generation;
  }
  Base::BackgroundExecutor::instance().addTask([self, generation] {
    self->runConnect(generation);
  });
}

void GooglePlayService::runConnect(unsigned generation) {
  boost::shared_ptr<GooglePlaySessionImpl> session =
      GooglePlaySessionImpl::create(IApp::instance());
  boost::shared_ptr<GooglePlaySessionImpl> previous;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    if (generation != _generation) {
      if (_running == generation) _running = 0;
      return;
    }
    setState(Connecting);
    previous = _session.lock();
    _session = session;
  }
  // The earlier session goes before the new one opens the account's store:
  // the database admits one user at a time, so wait (bounded) until the
  // earlier session's document has closed.
  if (previous) {
    previous->cancel();
    if (_sessionManager) _sessionManager->removeSession(previous);
    boost::weak_ptr<Base::Document> document = previous->document();
    previous.reset();
    for (int waited = 0; !document.expired() && waited < 500; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (_sessionManager) _sessionManager->addSession(session);

  std::string account, cookies;
  if (boost::shared_ptr<IKeychain> keychain = appKeychain()) {
    account = keychain->userName(keychainItemName());
    cookies = keychain->password(keychainItemName());
  }
  bool const signedIn = session->connectSync(account, cookies);

  bool superseded;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    if (_running == generation) _running = 0;
    superseded = generation != _generation;
    if (!signedIn && !superseded) _session.reset();
  }
  if (superseded) return;  // disconnect has taken the session away already
  if (!signedIn) {
    session->cancel();
    if (_sessionManager) _sessionManager->removeSession(session);
  }
  setState(signedIn ? Connected : Disconnected);
}

void GooglePlayService::disconnect() {
  boost::shared_ptr<GooglePlaySessionImpl> session;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    ++_generation;
    session = _session.lock();
    _session.reset();
  }
  // Cancelled before the keychain item goes, so a sign-in finishing now
  // cannot write it back.
  if (session) session->cancel();
  if (boost::shared_ptr<IKeychain> keychain = appKeychain())
    keychain->forget(keychainItemName());
  setState(Disconnected);
  if (session && _sessionManager) _sessionManager->removeSession(session);
}

}  // namespace Tulk
