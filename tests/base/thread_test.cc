/*
 * Checks the thread wrapper's identity test, its error on a second join, and that a detached
 * function outlives its object.
 */
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/thread.h"

namespace {

TEST(Thread, RunsItsFunctionAndKnowsItsOwnThread) {
  std::atomic<bool> insideIsCurrent(false);
  // The function needs the object's address, which is set only after construction; it spins on
  // ready so that it never reads self too early.
  Base::Thread* self = nullptr;
  std::atomic<bool> ready(false);
  Base::Thread thread([&] {
    while (!ready) std::this_thread::yield();
    insideIsCurrent = self->isCurrent();
  });
  self = &thread;
  ready = true;
  EXPECT_FALSE(thread.isCurrent());
  thread.join();
  EXPECT_TRUE(insideIsCurrent.load());
  EXPECT_FALSE(thread.isCurrent());
}

TEST(Thread, JoiningTwiceThrowsNotJoinable) {
  Base::Thread thread([] {});
  thread.join();
  try {
    thread.join();
    FAIL() << "second join did not throw";
  } catch (std::runtime_error* error) {
    EXPECT_STREQ(error->what(), "not joinable");
    // The error is thrown as a pointer, so the handler has to free it.
    delete error;
  }
}

TEST(Thread, DetachedThreadFinishesAfterItsObjectIsGone) {
  std::atomic<bool> release(false), finished(false);
  {
    Base::Thread thread([&] {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      finished = true;
    });
    thread.detach();
  }
  // Released only after the object is destroyed, so finishing proves the function runs on without
  // it.
  release = true;
  // Waits at least five seconds, 5000 sleeps of 1 ms, before giving up.
  for (int i = 0; i < 5000 && !finished; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(finished.load());
}

}  // namespace
