// How the program ends, whatever asks it to: the Quit menu item and its
// key, the tray's "Quit Tulk", the media player's Quit, the session's
// logout and a termination signal all come here, most of them through
// QCoreApplication::quit. Installed as an event filter of the application,
// it takes the application's Quit event over from Qt, which would first ask
// every window to close: the main window's close only hides it, which would
// cancel the quit.
//
// quit: asks the parts that hold settings back (the volume waits a second
// before it is stored) to write them (savingRequested), takes the program
// off the screen, lets the requests under way to the music service end and
// their answers reach the stores (for a short while at most: the event
// loop runs meanwhile, on the screen nothing), writes every store's
// waiting changes, then ends the event loop with code 0. The core is not
// taken down further: its objects end with the process, and the sign-in
// browser's process dies with it (its parent-death signal). Runs once; a
// second request while quitting does nothing.
//
// commitData (the session's save before a logout): the same writes, and
// the program keeps running; the session ends it afterwards.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_SHELL_QUIT_SEQUENCE_H_
#define TULK_GUI_SHELL_QUIT_SEQUENCE_H_

#include <chrono>
#include <functional>

#include <QObject>

namespace Tulk {

class QuitSequence : public QObject {
  Q_OBJECT

 public:
  struct Hooks {
    // Writes every store's waiting changes; empty: every document of the
    // process (Base::Document::flushAllDocuments).
    std::function<void()> saveStores;
    // Ends the event loop; empty: QCoreApplication::exit(0).
    std::function<void()> endEventLoop;
    // Takes the program off the screen; empty: hides every top-level
    // widget.
    std::function<void()> hideWindows;
    // Run on a thread of its own: lets the requests under way end and
    // stores their answers, returning within the limit given. Empty:
    // nothing to wait for.
    std::function<void(std::chrono::milliseconds limit)> settleRequests;
    // How long quit waits for settleRequests at most: an answer a second or
    // two late is still stored, and with the windows gone the user does not
    // wait on it; the session's end (a logout, SIGTERM) allows far longer.
    std::chrono::milliseconds settleLimit{5000};
  };

  QuitSequence();
  explicit QuitSequence(Hooks const& hooks, QObject* parent = nullptr);
  ~QuitSequence() override;

  void quit();
  void commitData();

  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // Before the stores are written: write what is held back now.
  void savingRequested();

 private:
  void save();
  // Runs settleRequests and waits for it, the event loop running.
  void settleRequests();

  Hooks _hooks;
  bool _quitting = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_QUIT_SEQUENCE_H_
