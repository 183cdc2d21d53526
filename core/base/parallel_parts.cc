#include "core/base/parallel_parts.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/base/background_executor.h"

namespace Base {

namespace {

// A few helpers are enough: the machine is shared with the program's other
// threads, and the callers' loops take locks of their own now and then.
unsigned const kMostHelpers = 3;

// Shared with the helpers: one that starts after the work is done finds
// nothing left and leaves without touching the caller's loop.
struct Parts {
  std::size_t count = 0;
  std::size_t part = 0;
  std::function<void(std::size_t, std::size_t)> work;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable allDone;
  std::size_t done = 0;  // items finished, under mutex

  void run() {
    while (true) {
      std::size_t const begin = next.fetch_add(part);
      if (begin >= count) return;
      std::size_t const end = std::min(count, begin + part);
      work(begin, end);
      std::lock_guard<std::mutex> lock(mutex);
      done += end - begin;
      if (done == count) allDone.notify_all();
    }
  }
};

}  // namespace

void forEachPart(std::size_t count, std::size_t part,
                 std::function<void(std::size_t begin, std::size_t end)> const& work) {
  if (count == 0) return;
  part = std::max<std::size_t>(part, 1);
  std::size_t const parts = (count + part - 1) / part;
  if (parts <= 1) {
    work(0, count);
    return;
  }
  unsigned const cores = std::max(1u, std::thread::hardware_concurrency());
  std::size_t const helpers =
      std::min<std::size_t>({parts - 1, kMostHelpers, std::size_t(cores - 1)});
  auto const shared = std::make_shared<Parts>();
  shared->count = count;
  shared->part = part;
  shared->work = work;
  for (std::size_t i = 0; i < helpers; ++i)
    BackgroundExecutor::instance().addTask([shared] { shared->run(); });
  shared->run();
  std::unique_lock<std::mutex> lock(shared->mutex);
  shared->allDone.wait(lock, [&] { return shared->done == count; });
}

}  // namespace Base
