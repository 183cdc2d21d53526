// Starts the sign-in browser ahead of its sign-in, at a moment that keeps
// it out of the launch's way.
//
// The browser (a web engine of several processes) takes about a second of
// several cores to start. A first sign-in shows its window soon after the
// launch, so its browser starts at once. With a stored sign-in the stored
// library shows before the service is asked anything: a browser starting
// then would compete with reading, sorting and drawing the library, so it
// waits until the song table has been drawn with rows, or until the
// fallback delay has passed (a window started hidden, an empty library).
// Started once.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_SHELL_BROWSER_WARM_UP_H_
#define TULK_GUI_SHELL_BROWSER_WARM_UP_H_

#include <functional>

#include <QObject>
#include <QPointer>
#include <QTimer>

class QAbstractItemView;

namespace Tulk {

class BrowserWarmUp : public QObject {
 public:
  typedef std::function<void()> Start;

  // Starts at once when the sign-in is not stored; otherwise after the
  // first paint of table's rows area while its model has rows, or after
  // fallbackMilliseconds, whichever comes first.
  BrowserWarmUp(bool storedSignIn, QAbstractItemView* table, int fallbackMilliseconds,
                Start start, QObject* parent = nullptr);

  // Starts the program's sign-in browser unless one is running already (a
  // sign-in that asked first has its own).
  static Start helperPrestart();

  bool started() const { return _started; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startOnce();

  Start _start;
  QPointer<QAbstractItemView> _table;
  QPointer<QObject> _viewport;
  QTimer _fallback;
  bool _started = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_BROWSER_WARM_UP_H_
