/*
 * Reads a file with plain system calls and turns a summed duration into time per item, which a
 * later call can take as its baseline.
 */
#include "bench/support/plain_reads.h"

#include <fcntl.h>
#include <unistd.h>

namespace Tulk {

std::vector<char> readFileDirectly(std::string const& path) {
  std::vector<char> bytes;
  int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[65536];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  ::close(fd);
  return bytes;
}

double reportNanosPerItem(benchmark::State& state, std::chrono::steady_clock::duration total,
                          double itemsPerIteration, char const* counter, double baseline) {
  // For example, 2 ms over 10 iterations of 100 items is 2,000 ns; against a baseline of 500 the
  // ratio is 4.
  double const perItem = std::chrono::duration<double, std::nano>(total).count() /
                         (static_cast<double>(state.iterations()) * itemsPerIteration);
  state.counters[counter] = perItem;
  if (baseline > 0) state.counters["ratio"] = perItem / baseline;
  return perItem;
}

}  // namespace Tulk
