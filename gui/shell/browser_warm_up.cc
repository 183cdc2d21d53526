/*
 * Runs a callback one time, set off by whichever comes first: the constructor, the fallback timer
 * or a paint event caught by a filter on the table's viewport. Each path ends in startOnce, whose
 * flag turns later triggers into no-ops.
 */
#include "gui/shell/browser_warm_up.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>

#include "gui/weblogin/web_helper_process.h"

namespace Tulk {

BrowserWarmUp::BrowserWarmUp(bool storedSignIn, QAbstractItemView* table,
                             int fallbackMilliseconds, Start start, QObject* parent)
    : QObject(parent), _start(std::move(start)), _table(table) {
  if (!storedSignIn || !table) {
    startOnce();
    return;
  }
  _viewport = table->viewport();
  // An item view's rows are painted on its viewport, so a filter on the table itself would not see
  // those paints.
  _viewport->installEventFilter(this);
  _fallback.setSingleShot(true);
  connect(&_fallback, &QTimer::timeout, this, &BrowserWarmUp::startOnce);
  _fallback.start(fallbackMilliseconds);
}

BrowserWarmUp::Start BrowserWarmUp::helperPrestart() {
  return [] {
    if (WebHelperProcess::running() == 0) WebHelperProcess::prestart();
  };
}

bool BrowserWarmUp::eventFilter(QObject* watched, QEvent* event) {
  // Filters run before the paint itself: the start waits for the next turn
  // of the event loop, after this paint and what it queued.
  if (!_started && event->type() == QEvent::Paint && watched == _viewport && _table &&
      _table->model() && _table->model()->rowCount() > 0) {
    // Removed before queuing, so a second paint cannot queue another call.
    _viewport->removeEventFilter(this);
    QMetaObject::invokeMethod(this, &BrowserWarmUp::startOnce, Qt::QueuedConnection);
  }
  // False lets the event go on to the viewport.
  return false;
}

void BrowserWarmUp::startOnce() {
  if (_started) return;
  _started = true;
  _fallback.stop();
  if (_viewport) _viewport->removeEventFilter(this);
  if (_start) _start();
}

}  // namespace Tulk
