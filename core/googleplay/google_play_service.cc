#include "core/googleplay/google_play_service.h"

#include <future>

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "core/contracts/i_app.h"
#include "core/contracts/downloads.h"
#include "core/contracts/i_keychain.h"
#include "core/base/background_executor.h"
#include "core/base/default_executor.h"
#include "core/base/shared_from_this.h"
#include "core/googleplay/google_music_settings.h"
#include "core/googleplay/google_play_session_impl.h"
#include "core/model/i_player.h"
#include "core/model/session_manager.h"

namespace Tulk {

namespace {

// The question whether the service answers reads no more than this.
std::int64_t const kAnswerProbeLimit = 64 * 1024;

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
  // The account's database admits one user at a time, and whoever still
  // holds an earlier session, its lists or its document must not keep the
  // new session out: every session taken away closes its store on the
  // closing queue, and the new one starts once that queue has run dry.
  if (previous) {
    takeAway(previous, false);
    previous.reset();
  }
  _closingQueue.addTaskAndWait([] {});
  if (_sessionManager) _sessionManager->addSession(session);

  std::string account, cookies;
  if (boost::shared_ptr<IKeychain> keychain = appKeychain()) {
    account = keychain->userName(keychainItemName());
    cookies = keychain->password(keychainItemName());
  }
  // A stored sign-in: the account's library is there before the service
  // is asked anything, and stays while the service cannot be reached.
  bool signedIn = false;
  if (account.empty()) {
    signedIn = session->connectSync(account, cookies);
  } else {
    session->showStoredLibrary(account);
    for (;;) {
      if (!waitForService(generation, *session)) break;
      signedIn = session->connectSync(account, cookies);
      // A sign-in that failed because the service went away again is no
      // refusal of the stored one.
      if (signedIn || superseded(generation) || serviceAnswers(generation)) break;
    }
  }

  if (signedIn && session->signedInAsAnotherAccount()) {
    // The page was completed as another account than the stored library's:
    // that account is left as at a sign-out, and the one signed in gets a
    // session of its own. The first one's songs and playlists, whoever
    // holds them, stay with the first session and record nothing into the
    // second's journal.
    boost::shared_ptr<GooglePlaySessionImpl> const next =
        GooglePlaySessionImpl::create(IApp::instance());
    bool current;
    {
      boost::lock_guard<boost::mutex> lock(_mutex);
      current = generation == _generation;
      if (current) _session = next;
    }
    // Superseded: disconnect has taken the first session away already.
    if (current) {
      takeAway(session, true);
      if (_sessionManager) {
        _sessionManager->addSession(next);
        // A disconnect that came before it was added could not remove it.
        if (this->superseded(generation)) _sessionManager->removeSession(next);
      }
      signedIn = next->takeSignIn(*session);
      session = next;
    }
  }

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
    session->closeStore();
  }
  setState(signedIn ? Connected : Disconnected);
}

void GooglePlayService::takeAway(boost::shared_ptr<GooglePlaySessionImpl> const& session,
                                 bool stopPlaying) {
  session->cancel();
  if (stopPlaying) {
    // The player's own thread; it stops before the state says who is
    // signed in now.
    boost::shared_ptr<IApp> const app = IApp::instance();
    if (boost::shared_ptr<IPlayer> const player = app ? app->player() : nullptr)
      Base::MainExecutor::instance().addTask([player, session] {
        player->stopPlayingFrom(session);
      });
  }
  if (_sessionManager) _sessionManager->removeSession(session);
  _closingQueue.addTask([session] { session->closeStore(); });
}

void GooglePlayService::setPatience(Patience const& patience) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _patience = patience;
}

bool GooglePlayService::superseded(unsigned generation) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return generation != _generation;
}

bool GooglePlayService::serviceAnswers(unsigned generation) {
  std::chrono::milliseconds limit;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    limit = _patience.answerLimit;
  }
  boost::shared_ptr<IDownloader> const transfer =
      createGetDownloader(currentGoogleMusicSettings().serviceHost + "/", kAnswerProbeLimit);
  if (!transfer) return true;  // no transfers at all: nothing to wait for
  transfer->start();
  // The transfer's end wakes the wait below at once: a start from the
  // stored sign-in waits on it. It may end after this returns, and then
  // finds no one to wake.
  struct Listener {
    boost::mutex mutex;
    GooglePlayService* service = nullptr;
  };
  boost::shared_ptr<Listener> const listener = boost::make_shared<Listener>();
  listener->service = this;
  transfer->whenReached(static_cast<int>(kAnswerProbeLimit) + 1, [listener] {
    boost::lock_guard<boost::mutex> lock(listener->mutex);
    if (!listener->service) return;
    boost::lock_guard<boost::mutex> serviceLock(listener->service->_mutex);
    listener->service->_wake.notify_all();
  });
  auto const deadline = std::chrono::steady_clock::now() + limit;
  bool answered;
  {
    boost::unique_lock<boost::mutex> lock(_mutex);
    // Looked at every 50 ms besides, for the deadline.
    while (!transfer->isFinished() && generation == _generation &&
           std::chrono::steady_clock::now() < deadline)
      _wake.wait_for(lock, boost::chrono::milliseconds(50));
    // Any HTTP answer, an error status included, is the service answering;
    // 1 is a connection that failed.
    answered = transfer->isFinished() && transfer->hasFailed() != 1;
  }
  boost::lock_guard<boost::mutex> lock(listener->mutex);
  listener->service = nullptr;
  return answered;
}

bool GooglePlayService::waitForService(unsigned generation, GooglePlaySessionImpl& session) {
  bool told = false;
  for (;;) {
    if (superseded(generation)) return false;
    if (serviceAnswers(generation)) break;
    if (!told) session.noteServiceReachable(false);
    told = true;
    boost::unique_lock<boost::mutex> lock(_mutex);
    auto const until = boost::chrono::steady_clock::now() +
                       boost::chrono::milliseconds(_patience.retryAfter.count());
    while (generation == _generation && boost::chrono::steady_clock::now() < until)
      _wake.wait_until(lock, until);
  }
  if (told) session.noteServiceReachable(true);
  return true;
}

void GooglePlayService::disconnect() {
  boost::shared_ptr<GooglePlaySessionImpl> session;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    ++_generation;
    session = _session.lock();
    _session.reset();
  }
  _wake.notify_all();
  // Cancelled before the keychain item goes, so a sign-in finishing now
  // cannot write it back.
  if (session) session->cancel();
  if (boost::shared_ptr<IKeychain> keychain = appKeychain())
    keychain->forget(keychainItemName());
  // Nothing of the account plays on once it is signed out; the player hears
  // of it before the state changes, so the interface finds it stopped.
  if (session) {
    boost::shared_ptr<IApp> const app = IApp::instance();
    boost::shared_ptr<IPlayer> const player = app ? app->player() : boost::shared_ptr<IPlayer>();
    if (player) player->stopPlayingFrom(session);
  }
  setState(Disconnected);
  if (!session) return;
  if (_sessionManager) _sessionManager->removeSession(session);
  // Off the main thread; a later connect waits for it.
  _closingQueue.addTask([session] { session->closeStore(); });
}

bool GooglePlayService::settleForQuit(std::chrono::milliseconds limit) {
  boost::shared_ptr<GooglePlaySessionImpl> session;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    ++_generation;
    session = _session.lock();
  }
  _wake.notify_all();
  if (session) {
    session->cancel();
    _closingQueue.addTask([session] { session->closeStore(); });
  }
  // After the closes of earlier sign-outs, whose answers count as much.
  auto const closed = boost::make_shared<std::promise<void>>();
  std::future<void> const done = closed->get_future();
  _closingQueue.addTask([closed] { closed->set_value(); });
  return done.wait_for(limit) == std::future_status::ready;
}

}  // namespace Tulk
