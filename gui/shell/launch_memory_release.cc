/*
 * Waits for a song list to fill and settle, then calls a supplied function once. A single-shot
 * timer is restarted by changes that leave songs in the list; when it runs out, a flag closes both
 * paths for good.
 */
#include "gui/shell/launch_memory_release.h"

#include <malloc.h>

#include <QPointer>

#include "core/base/background_executor.h"
#include "core/model/song_array.h"
#include "gui/common/gui_connection.h"

namespace Tulk {

LaunchMemoryRelease::LaunchMemoryRelease(boost::shared_ptr<ISongArray> const& library,
                                         int quietMilliseconds, Release release,
                                         QObject* parent)
    : QObject(parent), _library(library), _release(std::move(release)) {
  _quiet.setSingleShot(true);
  _quiet.setInterval(quietMilliseconds);
  connect(&_quiet, &QTimer::timeout, this, &LaunchMemoryRelease::quietPeriodPassed);
  if (!_library) return;
  _connection = connectOnGuiThread(_library->changedSignal(), this, [this] { libraryChanged(); });
  // A library already filled before this object existed may send no further change, so its present
  // state is checked here.
  libraryChanged();
}

LaunchMemoryRelease::~LaunchMemoryRelease() = default;

LaunchMemoryRelease::Release LaunchMemoryRelease::allocatorRelease() {
  return [] { Base::BackgroundExecutor::instance().addTask([] { malloc_trim(0); }); };
}

void LaunchMemoryRelease::libraryChanged() {
  if (_released || !_library || _library->count() == 0) return;
  _quiet.start();  // each change starts the quiet period again
}

void LaunchMemoryRelease::quietPeriodPassed() {
  if (_released) return;
  // Set before the call, so that a change arriving during it cannot start the timer again.
  _released = true;
  _connection.reset();
  if (_release) _release();
}

}  // namespace Tulk
