/*
 * Checks that splitting an index range into parts visits each index exactly once and has finished
 * when the call returns. The helper counts visits per index; one test runs it over edge sizes, the
 * other from inside background tasks.
 */
#include "core/base/parallel_parts.h"

#include <atomic>
#include <future>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/background_executor.h"

namespace Base {
namespace {

// How often each index of [0, count) was visited, parts of `part` items.
std::vector<int> visits(std::size_t count, std::size_t part) {
  // The extra slot keeps the array non-empty for count 0. The counters are atomic because parts
  // may run on several threads.
  std::unique_ptr<std::atomic<int>[]> seen(new std::atomic<int>[count + 1]);
  for (std::size_t i = 0; i <= count; ++i) seen[i] = 0;
  std::atomic<bool> badPart{false};
  forEachPart(count, part, [&](std::size_t begin, std::size_t end) {
    // A part size of 0 is held to the same bound as 1. Empty parts are rejected too.
    if (begin >= end || end > count || end - begin > std::max<std::size_t>(part, 1))
      badPart = true;
    for (std::size_t i = begin; i < end; ++i) ++seen[i];
  });
  EXPECT_FALSE(badPart);
  std::vector<int> result;
  for (std::size_t i = 0; i < count; ++i) result.push_back(seen[i]);
  return result;
}

// The sizes straddle the part boundary: 7, 8 and 9 in parts of 8, and 8003, which leaves a
// remainder of 3.
TEST(ParallelPartsTest, EveryIndexIsDoneExactlyOnceBeforeTheCallReturns) {
  struct Case {
    std::size_t count;
    std::size_t part;
  } const cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 8}, {9, 8}, {8003, 8}, {50000, 1024}, {5, 0}};
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " in parts of " + std::to_string(c.part));
    EXPECT_EQ(std::vector<int>(c.count, 1), visits(c.count, c.part));
  }
}

TEST(ParallelPartsTest, BackgroundTasksMaySplitTheirOwnLoops) {
  // Helpers are background tasks too: a loop split from inside one (with
  // others waiting) still finishes.
  std::vector<std::future<std::vector<int>>> loops;
  for (int i = 0; i < 6; ++i) {
    // Shared so that the promise outlives this iteration and the lambda holding it can be copied;
    // a promise itself can only be moved.
    auto promise = std::make_shared<std::promise<std::vector<int>>>();
    loops.push_back(promise->get_future());
    BackgroundExecutor::instance().addTask([promise] { promise->set_value(visits(4000, 16)); });
  }
  for (auto& loop : loops) {
    // A timed wait turns a deadlock into a failure, where get() alone would block forever.
    ASSERT_EQ(std::future_status::ready, loop.wait_for(std::chrono::seconds(30)));
    EXPECT_EQ(std::vector<int>(4000, 1), loop.get());
  }
}

}  // namespace
}  // namespace Base
