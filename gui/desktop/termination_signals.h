// SIGTERM (the session ending, `kill`) and SIGINT (Ctrl+C in a terminal)
// brought onto the GUI thread: the signal handler only writes a byte into a
// pipe, whose reading end the event loop watches; the handler given here
// then runs there, once per signal.
//
// One instance at a time; the earlier handlers of the two signals come
// back when it goes.
//
// Thread safety: make and destroy on the GUI thread; the handler runs there.
#ifndef TULK_GUI_DESKTOP_TERMINATION_SIGNALS_H_
#define TULK_GUI_DESKTOP_TERMINATION_SIGNALS_H_

#include <signal.h>

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace Tulk {

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(std::function<void()> const& handler, QObject* parent = nullptr);
  ~TerminationSignals() override;

 private:
  static void onSignal(int number);
  void readPipe();

  std::function<void()> const _handler;
  int _pipe[2] = {-1, -1};
  QSocketNotifier* _notifier = nullptr;
  struct sigaction _previousTerm;
  struct sigaction _previousInt;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_TERMINATION_SIGNALS_H_
