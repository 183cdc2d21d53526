#include "gui/shell/quit_sequence.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include "core/store/document.h"

namespace Tulk {

QuitSequence::QuitSequence(Hooks const& hooks, QObject* parent) : QObject(parent), _hooks(hooks) {
  if (!_hooks.saveStores) _hooks.saveStores = [] { Base::Document::flushAllDocuments(); };
  if (!_hooks.endEventLoop) _hooks.endEventLoop = [] { QCoreApplication::exit(0); };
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
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void QuitSequence::save() {
  emit savingRequested();
  _hooks.saveStores();
}

void QuitSequence::commitData() {
  if (!_quitting) save();
}

void QuitSequence::quit() {
  if (_quitting) return;
  _quitting = true;
  save();
  _hooks.endEventLoop();
}

}  // namespace Tulk
