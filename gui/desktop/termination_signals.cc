/*
 * Carries SIGTERM and SIGINT into the Qt event loop through a pipe: onSignal writes a byte, the
 * socket notifier sees it, and readPipe calls the handler as ordinary code.
 */
#include "gui/desktop/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <QSocketNotifier>

namespace Tulk {

namespace {

// The writing end of the pipe, for the handler (which may use nothing else).
volatile sig_atomic_t gWriteEnd = -1;

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> const& handler, QObject* parent)
    : QObject(parent), _handler(handler) {
  // Non-blocking, so a full pipe cannot hang the signal handler and the loop in readPipe ends once
  // the pipe is empty.
  if (::pipe2(_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    _pipe[0] = _pipe[1] = -1;
    return;
  }
  gWriteEnd = _pipe[1];
  _notifier = new QSocketNotifier(_pipe[0], QSocketNotifier::Read, this);
  connect(_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
  struct sigaction action = {};
  action.sa_handler = &TerminationSignals::onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &_previousTerm);
  sigaction(SIGINT, &action, &_previousInt);
}

TerminationSignals::~TerminationSignals() {
  if (_pipe[1] < 0) return;
  // The previous actions return before the descriptors close, so no later signal writes to a
  // closed one.
  sigaction(SIGTERM, &_previousTerm, nullptr);
  sigaction(SIGINT, &_previousInt, nullptr);
  gWriteEnd = -1;
  ::close(_pipe[0]);
  ::close(_pipe[1]);
}

void TerminationSignals::onSignal(int) {
  // The interrupted code may be about to read errno, which write can change.
  int const saved = errno;
  int const fd = gWriteEnd;
  if (fd >= 0) {
    char const byte = 1;
    ssize_t const written = ::write(fd, &byte, 1);
    (void)written;
  }
  errno = saved;
}

void TerminationSignals::readPipe() {
  char bytes[16];
  ssize_t count;
  // Signals that pile up before the read lead to one handler call.
  bool signalled = false;
  while ((count = ::read(_pipe[0], bytes, sizeof bytes)) > 0) signalled = true;
  if (signalled && _handler) _handler();
}

}  // namespace Tulk
