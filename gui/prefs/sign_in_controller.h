// The music service's sign-in as the interface shows it: the title and
// enabled state of the sign-in button (Accounts pane of the preferences) and
// whether the activity spinner turns, kept in step with the service's state
// and the library's busy value. Pressing the button signs in or out;
// refreshing reloads the library unless a reload is under way.
//
//   service state     button                       spinner
//   0 signed out      "Log In", enabled            while the library is busy
//   1 connecting      "Connecting...", disabled    turns
//   2 signed in       "Log Out", enabled           while the library is busy
//
// The views bind to the Q_PROPERTYs below and forward the press; they hold
// no state of their own, so they can never disagree with the service.
//
// Before start() there is no service: the button reads "Log In", the
// spinner stands still, and press and refresh do nothing.
//
// Thread safety: GUI thread only. The service's state and the busy value
// may change on any thread; they reach the controller on the GUI thread.
#ifndef TULK_GUI_PREFS_SIGN_IN_CONTROLLER_H_
#define TULK_GUI_PREFS_SIGN_IN_CONTROLLER_H_

#include <QObject>
#include <QString>

#include <boost/shared_ptr.hpp>

#include "core/base/signal_token.h"
#include "core/contracts/i_service.h"

namespace Tulk {

class IApp;
class ISession;

class SignInController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY buttonTitleChanged)
  Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY buttonEnabledChanged)
  Q_PROPERTY(bool spinnerTurning READ spinnerTurning NOTIFY spinnerTurningChanged)

 public:
  explicit SignInController(QObject* parent = nullptr);

  // The service the sign-in button signs in and out: the application's
  // Google Play Music service. Empty before the core has started, or when
  // the program has no such service.
  static boost::shared_ptr<IService> musicService(IApp& app);

  // Follows service's state and sessions' busy value from now on; their
  // current values apply at once, inside the call. Either may be empty (no
  // service: nothing to sign into; no sessions: nothing to refresh).
  // Precondition: called once.
  void start(boost::shared_ptr<IService> const& service,
             boost::shared_ptr<ISession> const& sessions);

  QString buttonTitle() const { return _buttonTitle; }
  bool buttonEnabled() const { return _buttonEnabled; }
  bool spinnerTurning() const { return _spinnerTurning; }

 public slots:
  // Signs out when the service is signed in now; signs in otherwise (also
  // while connecting).
  void press();
  // Reloads the library unless it is busy; refreshStarting comes first.
  void refresh();

 signals:
  void buttonTitleChanged(QString const& title);
  void buttonEnabledChanged(bool enabled);
  // Sent on every change of the service's state or of the busy value, also
  // when the answer stays the same: a view that stopped its spinner on its
  // own (a message in place of the song table) turns it again while work
  // goes on.
  void spinnerTurningChanged(bool turning);
  // The service's state arrived as signed out (its first value at start
  // too): a player stopped by the sign-out has nothing of the account left
  // to show.
  void signedOut();
  // A refresh is about to start: a message in place of the song table goes.
  void refreshStarting();

 private:
  void serviceStateChanged(IService::State state);
  void updateSpinner();

  boost::shared_ptr<IService> _service;
  boost::shared_ptr<ISession> _sessions;
  QString _buttonTitle;
  bool _buttonEnabled = true;
  bool _spinnerTurning = false;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _stateConnection;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _busyConnection;
};

}  // namespace Tulk

#endif  // TULK_GUI_PREFS_SIGN_IN_CONTROLLER_H_
