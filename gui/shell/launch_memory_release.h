// Gives the memory that the launch freed back to the system, once.
//
// Reading, sorting and grouping a large library allocates and frees a few
// hundred megabytes on several threads; the allocator keeps the freed pages
// for reuse, tens of megabytes that the running program would hold for
// nothing. The first time the library list holds songs and has stayed
// unchanged for the quiet period, the release runs once on a background
// thread (it walks every heap: a few milliseconds). Later changes of the
// library do not release again.
//
// Thread safety: GUI thread only; the list's changes are delivered there.
#ifndef TULK_GUI_SHELL_LAUNCH_MEMORY_RELEASE_H_
#define TULK_GUI_SHELL_LAUNCH_MEMORY_RELEASE_H_

#include <functional>

#include <QObject>
#include <QTimer>

#include <boost/shared_ptr.hpp>

#include "core/base/signal_token.h"

namespace Tulk {

class ISongArray;

class LaunchMemoryRelease : public QObject {
  Q_OBJECT

 public:
  typedef std::function<void()> Release;

  // Starts watching library (may be null: then nothing is released).
  LaunchMemoryRelease(boost::shared_ptr<ISongArray> const& library, int quietMilliseconds,
                      Release release, QObject* parent = nullptr);
  ~LaunchMemoryRelease() override;

  // Returns the allocator's free pages to the system (malloc_trim) on the
  // background executor.
  static Release allocatorRelease();

  // Whether the release has been handed off.
  bool released() const { return _released; }

 private:
  void libraryChanged();
  void quietPeriodPassed();

  boost::shared_ptr<ISongArray> _library;
  Release _release;
  QTimer _quiet;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _connection;
  bool _released = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_LAUNCH_MEMORY_RELEASE_H_
