/*
 * Turns the service's state and the library's busy value into what the button and the spinner
 * show. Both arrive through the connections made in start(): a new state updates the button and
 * then the spinner, a new busy value the spinner alone. press() and refresh() only pass requests
 * on and leave the shown values as they are.
 */
#include "gui/prefs/sign_in_controller.h"

#include "core/app/service_manager.h"
#include "core/contracts/i_app.h"
#include "core/model/i_session.h"
#include "gui/common/gui_connection.h"

namespace Tulk {

namespace {

struct ButtonLook {
  QString title;
  bool enabled = true;
  // Signing in is under way: the spinner turns.
  bool busy = false;
};

// Button and spinner take their look from this one place. A state without a case of its own looks
// like Connected.
ButtonLook buttonLook(IService::State state) {
  ButtonLook look;
  switch (state) {
    case IService::Disconnected:
      look.title = QObject::tr("Log In");
      break;
    case IService::Connecting:
      look.title = QObject::tr("Connecting...");
      look.enabled = false;
      look.busy = true;
      break;
    case IService::Connected:
    default:
      look.title = QObject::tr("Log Out");
      break;
  }
  return look;
}

}  // namespace

// Starts with the signed-out look, so a first state of Disconnected emits no change of title or
// enabled state.
SignInController::SignInController(QObject* parent)
    : QObject(parent), _buttonTitle(buttonLook(IService::Disconnected).title) {}

boost::shared_ptr<IService> SignInController::musicService(IApp& app) {
  boost::shared_ptr<ServiceManager> const services = app.serviceManager();
  return services ? services->googlePlayService() : boost::shared_ptr<IService>();
}

void SignInController::start(boost::shared_ptr<IService> const& service,
                             boost::shared_ptr<ISession> const& sessions) {
  // Both are stored before connecting, because the first values arrive inside the connect calls
  // and updateSpinner() reads both members.
  _service = service;
  _sessions = sessions;
  if (_service) {
    _stateConnection = connectOnGuiThread(
        _service->stateSignal(), this,
        [this](IService::State state) { serviceStateChanged(state); });
  }
  if (_sessions) {
    _busyConnection =
        connectOnGuiThread(_sessions->busy(), this, [this](bool) { updateSpinner(); });
  }
}

void SignInController::press() {
  if (!_service) return;
  // The state as it is now, not as last shown: a sign-in that has just
  // completed is signed out of.
  if (_service->state() == IService::Connected)
    _service->disconnect();
  else
    _service->connect();
}

void SignInController::refresh() {
  if (!_sessions || _sessions->busy().value()) return;
  emit refreshStarting();
  _sessions->refresh();
}

void SignInController::serviceStateChanged(IService::State state) {
  ButtonLook const look = buttonLook(state);
  if (look.title != _buttonTitle) {
    _buttonTitle = look.title;
    emit buttonTitleChanged(_buttonTitle);
  }
  if (look.enabled != _buttonEnabled) {
    _buttonEnabled = look.enabled;
    emit buttonEnabledChanged(_buttonEnabled);
  }
  updateSpinner();
  // Sent last, so a receiver finds title, enabled state and spinner already up to date.
  if (state == IService::Disconnected) emit signedOut();
}

void SignInController::updateSpinner() {
  // Both read as they are now, whichever of them changed.
  bool const refreshing = _sessions && _sessions->busy().value();
  // Without a service the spinner follows the busy value alone.
  IService::State const state = _service ? _service->state() : IService::Disconnected;
  _spinnerTurning = refreshing || buttonLook(state).busy;
  emit spinnerTurningChanged(_spinnerTurning);
}

}  // namespace Tulk
