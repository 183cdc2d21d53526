/*
 * Ends the program in a fixed order: held-back settings, windows, requests under way, stores,
 * event loop. The application's Quit event is caught by the filter and turned into quit(), while a
 * session's save request goes to commitData(), which writes without ending anything. Both share
 * the _quitting flag, needed because quit() runs a nested event loop in which further requests can
 * arrive.
 */
#include "gui/shell/quit_sequence.h"

#include <memory>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include "core/store/document.h"

namespace Tulk {

QuitSequence::QuitSequence() : QuitSequence(Hooks()) {}

QuitSequence::QuitSequence(Hooks const& hooks, QObject* parent) : QObject(parent), _hooks(hooks) {
  if (!_hooks.saveStores) _hooks.saveStores = [] { Base::Document::flushAllDocuments(); };
  // Ends the loop directly: QCoreApplication::quit could come back as a Quit event, which the
  // filter would swallow while quitting.
  if (!_hooks.endEventLoop) _hooks.endEventLoop = [] { QCoreApplication::exit(0); };
  if (!_hooks.hideWindows) {
    _hooks.hideWindows = [] {
      for (QWidget* const widget : QApplication::topLevelWidgets()) widget->hide();
    };
  }
  if (QCoreApplication* const application = QCoreApplication::instance()) {
    application->installEventFilter(this);
    if (auto* const gui = qobject_cast<QGuiApplication*>(application)) {
      connect(gui, &QGuiApplication::commitDataRequest, this, &QuitSequence::commitData);
    }
  }
}

QuitSequence::~QuitSequence() {
  if (QCoreApplication* const application = QCoreApplication::instance())
    application->removeEventFilter(this);
}

bool QuitSequence::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
    quit();
    // Handled here, so Qt does not go on to close the windows.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void QuitSequence::save() {
  // Receivers put their held-back values into the stores, so the signal has to come before the
  // flush.
  emit savingRequested();
  _hooks.saveStores();
}

void QuitSequence::commitData() {
  if (!_quitting) save();
}

void QuitSequence::quit() {
  if (_quitting) return;
  // Set before anything else runs, so that a request arriving during the steps below returns at
  // once.
  _quitting = true;
  // The windows' state is written while they still show.
  emit savingRequested();
  _hooks.hideWindows();
  settleRequests();
  // After the wait, so that answers which arrived during it are written too.
  _hooks.saveStores();
  _hooks.endEventLoop();
}

void QuitSequence::settleRequests() {
  if (!_hooks.settleRequests) return;
  // Shared with the thread, which may outlive the wait (and this object).
  struct Settling {
    std::mutex mutex;
    bool done = false;
  };
  auto const settling = std::make_shared<Settling>();
  // Copied to locals, so that the thread captures no pointer to this object.
  std::function<void(std::chrono::milliseconds)> const settle = _hooks.settleRequests;
  std::chrono::milliseconds const limit = _hooks.settleLimit;
  std::thread([settling, settle, limit] {
    settle(limit);
    std::lock_guard<std::mutex> lock(settling->mutex);
    settling->done = true;
  }).detach();
  auto const isDone = [settling] {
    std::lock_guard<std::mutex> lock(settling->mutex);
    return settling->done;
  };
  // The event loop runs meanwhile: the hidden windows leave the screen,
  // and work the core posts to this thread is done.
  QEventLoop loop;
  QTimer look;
  // The worker does not touch the loop; this thread looks every 10 ms instead. Work done after 200
  // ms ends the wait at the next look, and work still running at the limit (5000 ms by default) is
  // left behind on its detached thread.
  QObject::connect(&look, &QTimer::timeout, &loop, [&loop, isDone] {
    if (isDone()) loop.quit();
  });
  QTimer limitReached;
  limitReached.setSingleShot(true);
  QObject::connect(&limitReached, &QTimer::timeout, &loop, &QEventLoop::quit);
  look.start(10);
  limitReached.start(static_cast<int>(limit.count()));
  if (!isDone()) loop.exec();
}

}  // namespace Tulk
