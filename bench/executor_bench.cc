// Hand-off costs of the executors and signals against a bare mutex and
// condition variable hand-off to one waiting thread, measured in the same run.
//
//   build/release/bench/executor_bench
//
// Each benchmark reports items per second; the baseline's counter "ratio"
// is 1, the others' "ratio" is their cost per item over the baseline's.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "core/base/serial_executor.h"
#include "core/base/value_signal.h"

namespace {

const int kBatch = 10000;

// A consumer thread that takes tasks off a deque guarded by a mutex and a
// condition variable: the least any executor must do.
class BareHandOff {
 public:
  BareHandOff() : _thread([this] { run(); }) {}
  ~BareHandOff() {
    push(nullptr);
    _thread.join();
  }
  void push(std::function<void()> task) {
    std::lock_guard<std::mutex> l(_mutex);
    _queue.push_back(std::move(task));
    _cond.notify_one();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> l(_mutex);
    for (;;) {
      while (_queue.empty()) _cond.wait(l);
      std::function<void()> task = std::move(_queue.front());
      _queue.pop_front();
      if (!task) return;
      l.unlock();
      task();
      l.lock();
    }
  }
  std::mutex _mutex;
  std::condition_variable _cond;
  std::deque<std::function<void()>> _queue;
  std::thread _thread;
};

void waitFor(std::atomic<int>& counter, int target) {
  while (counter.load(std::memory_order_acquire) < target) std::this_thread::yield();
}

double g_baselineNanosPerItem = 0;

void reportRatio(benchmark::State& state, std::chrono::steady_clock::duration total) {
  double const perItem =
      std::chrono::duration<double, std::nano>(total).count() / (state.iterations() * kBatch);
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["ns_per_item"] = perItem;
  if (g_baselineNanosPerItem > 0) state.counters["ratio"] = perItem / g_baselineNanosPerItem;
}

void BM_BareMutexCondvarHandOff(benchmark::State& state) {
  BareHandOff consumer;
  std::atomic<int> done(0);
  auto total = std::chrono::steady_clock::duration::zero();
  int target = 0;
  for (auto _ : state) {
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) consumer.push([&] { done.fetch_add(1, std::memory_order_release); });
    target += kBatch;
    waitFor(done, target);
    total += std::chrono::steady_clock::now() - start;
  }
  g_baselineNanosPerItem =
      std::chrono::duration<double, std::nano>(total).count() / (state.iterations() * kBatch);
  reportRatio(state, total);
}

void BM_SerialExecutorAddTask(benchmark::State& state) {
  Base::SerialExecutor executor;
  std::atomic<int> done(0);
  auto total = std::chrono::steady_clock::duration::zero();
  int target = 0;
  for (auto _ : state) {
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i)
      executor.addTask([&] { done.fetch_add(1, std::memory_order_release); });
    target += kBatch;
    waitFor(done, target);
    total += std::chrono::steady_clock::now() - start;
  }
  reportRatio(state, total);
}

void BM_SignalDeliveryThroughSerialExecutor(benchmark::State& state) {
  Base::ValueSignal<int> value(0);
  boost::shared_ptr<Base::IExecutor> executor(new Base::SerialExecutor);
  std::atomic<int> done(0);
  auto token = value.connect([&](int) { done.fetch_add(1, std::memory_order_release); }, executor);
  int target = 1;  // the first delivery
  auto total = std::chrono::steady_clock::duration::zero();
  for (auto _ : state) {
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) value.signal(i);
    target += kBatch;
    waitFor(done, target);
    total += std::chrono::steady_clock::now() - start;
  }
  reportRatio(state, total);
}

}  // namespace

// The baseline runs first so that the others can report their ratio to it.
BENCHMARK(BM_BareMutexCondvarHandOff)->UseRealTime();
BENCHMARK(BM_SerialExecutorAddTask)->UseRealTime();
BENCHMARK(BM_SignalDeliveryThroughSerialExecutor)->UseRealTime();

BENCHMARK_MAIN();
