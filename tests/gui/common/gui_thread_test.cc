/*
 * Queues three numbered tasks from a worker thread, then runs the Qt event loop on the test's own
 * thread and checks the order and thread they ran in.
 */
#include "gui/common/gui_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(GuiThreadTest, TasksFromAnotherThreadRunOnTheGuiThreadInOrder) {
  std::vector<int> order;
  std::atomic<bool> wrongThread{false};
  QThread* gui = QThread::currentThread();
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      // The index is copied because the task may run after the loop has moved on.
      Tulk::runOnGuiThread([&, i] {
        if (QThread::currentThread() != gui) wrongThread = true;
        order.push_back(i);
      });
    }
  });
  worker.join();
  QElapsedTimer timer;
  timer.start();
  // The 5 second limit turns a lost task into a failed comparison below instead of a hang.
  while (order.size() < 3 && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(wrongThread);
}

}  // namespace
