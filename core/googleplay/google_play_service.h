// The Google Play Music account as a service of the application: its state
// value (0 disconnected, 1 connecting, 2 connected) tells the interface
// whether the account is signed in. restore signs in again at start-up
// when the keychain holds a sign-in; connect makes a new account session,
// hands it to the session manager and signs it in on a background thread;
// disconnect forgets the stored sign-in, stops the application's player
// when it plays a song of the account, and takes the session away.
//
// One connect runs at a time (further calls while one runs do nothing). A
// disconnect supersedes a running connect: its session is cancelled and
// removed at once, and its outcome changes neither the state nor the
// keychain. A failed connect removes its session again. A session taken
// away (by a disconnect, a later connect or its failure, or the program's
// quit) closes the account's store, writing what waits and, first, the
// answer of the request under way; a connect opens the store only after
// every earlier session's store has closed, however long something else
// still holds the earlier session or its objects.
//
// A start from the stored sign-in that the user completes on the sign-in
// page as another account ends the stored library's account as a sign-out
// does (its session taken away, a song of it stopped) and goes on in a new
// session of the account signed in. Addresses that differ only in letter
// case are one account.
//
// A start with a stored sign-in does not wait for the service: the
// connect shows the account's stored library first, then asks whether the
// service answers at all (a short request with its own time limit, so a
// hung service is found out too). While it does not, the library stays,
// the session shows its kServiceUnreachableMessage note, the state stays
// connecting, and the question is asked again until the service answers
// (then the note goes and the sign-in follows) or a disconnect comes. A
// sign-in that fails while the service cannot be reached goes back to
// waiting: nothing asks for a new sign-in while the stored one may work.
//
// Made only through create. Thread safety: restore, connect and disconnect
// are called on the main thread; the state may be read on any thread.
#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SERVICE_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SERVICE_H_

#include <chrono>
#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>

#include "core/contracts/i_service.h"
#include "core/base/serial_executor.h"
#include "core/base/value_signal.h"
#include "core/base/connector.h"
#include "core/base/shared_from_this.h"

namespace Tulk {

class GooglePlaySessionImpl;
class SessionManager;

class GooglePlayService : public IService,
                          public boost::enable_shared_from_this<GooglePlayService> {
 public:

  static boost::shared_ptr<GooglePlayService> create(
      boost::shared_ptr<SessionManager> const& sessionManager);
  virtual ~GooglePlayService();

  static std::string keychainItemName();
  std::string name() const override { return "Google Music"; }

  void restore() override;
  void connect() override;
  void disconnect() override;
  // The session is taken off as at a sign-out, but the sign-in and the
  // state stay and nobody is told (the windows are gone): a connect under
  // way goes no further, nothing more is sent, and the answer of the
  // request under way is stored before the store closes. Waits, within
  // limit, for that and for the closes of the sign-outs before.
  bool settleForQuit(std::chrono::milliseconds limit) override;

  // The session of the latest connect, while it lives.
  boost::shared_ptr<GooglePlaySessionImpl> session();

  // How long the question whether the service answers may take, and the
  // pause before it is asked again.
  struct Patience {
    std::chrono::milliseconds answerLimit{10000};
    std::chrono::milliseconds retryAfter{5000};
  };
  void setPatience(Patience const& patience);

 private:
  friend class Base::SharedFromThis<GooglePlayService>;
  explicit GooglePlayService(boost::shared_ptr<SessionManager> const& sessionManager);

  void runConnect(unsigned generation);
  bool superseded(unsigned generation);
  // Whether the service host gives any answer within the limit.
  bool serviceAnswers(unsigned generation);
  // Returns once the service answers (true) or the connect is superseded
  // (false); the stored library stays shown meanwhile, and the session's
  // note says why.
  bool waitForService(unsigned generation, GooglePlaySessionImpl& session);
  // Cancels the session, takes it out of the session manager and closes
  // its store on the closing queue; stopPlaying: the player stops a song
  // of it, as at a sign-out.
  void takeAway(boost::shared_ptr<GooglePlaySessionImpl> const& session, bool stopPlaying);

  boost::shared_ptr<SessionManager> _sessionManager;
  // Guards _session, _generation and _running.
  boost::mutex _mutex;
  boost::weak_ptr<GooglePlaySessionImpl> _session;
  // Counts connects and disconnects; a connect whose number is no longer
  // current has been superseded.
  unsigned _generation = 0;
  // The number of the connect under way; 0 when none runs.
  unsigned _running = 0;
  Patience _patience;
  // Wakes a connect waiting for the service when it is superseded.
  boost::condition_variable _wake;
  // Closes the stores of the sessions taken away, in order.
  Base::SerialExecutor _closingQueue;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SERVICE_H_
