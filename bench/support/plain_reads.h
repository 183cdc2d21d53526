// The baselines of the benchmarks that read files through the program's
// file manager: a file read with plain system calls, and the time of each
// item against such a baseline measured in the same run.

#ifndef TULK_BENCH_SUPPORT_PLAIN_READS_H_
#define TULK_BENCH_SUPPORT_PLAIN_READS_H_

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace Tulk {

// The whole file at path by open and read; empty if it cannot be opened.
std::vector<char> readFileDirectly(std::string const& path);

// Reports counter, the nanoseconds per item of total over the state's
// iterations of itemsPerIteration items each, and with a baseline (> 0)
// their ratio to it; returns the nanoseconds per item.
double reportNanosPerItem(benchmark::State& state, std::chrono::steady_clock::duration total,
                          double itemsPerIteration, char const* counter, double baseline);

}  // namespace Tulk

#endif  // TULK_BENCH_SUPPORT_PLAIN_READS_H_
