// Makes the Qt event loop the one that drains the core's main queue, so
// that every value and event the core delivers "on the main thread" reaches
// widgets on the GUI thread, in the order posted.
//
// Thread safety: install() on the GUI thread once the QApplication exists;
// the installed dispatcher is then called from any thread.
#ifndef TULK_GUI_COMMON_QT_MAIN_QUEUE_H_
#define TULK_GUI_COMMON_QT_MAIN_QUEUE_H_

namespace Tulk {

class QtMainQueue {
 public:
  // Hands the core's main queue to the running QApplication (tasks already
  // queued move over in order) and marks the calling thread as the main one.
  static void install();
  // Gives the queue back to its own FIFO (for tests that end the QApplication).
  static void uninstall();
};

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_QT_MAIN_QUEUE_H_
