// Runs a benchmark's child process and reads the lines it reports on its
// standard output, each with the seconds since the child was started.
//
// Thread safety: call from one thread; the callback runs on it.
#ifndef TULK_BENCH_SUPPORT_CHILD_REPORT_H_
#define TULK_BENCH_SUPPORT_CHILD_REPORT_H_

#include <functional>
#include <string>

namespace Bench {

// Starts `program` (shown to the child as argv[0] `name`) with one argument
// and hands each line to `onLine` until the child closes its output. While
// `stillWaiting` says so, a child that writes nothing before `limitSeconds`
// from its start is killed. Returns after the child has ended.
void readChildReport(std::string const& program, std::string const& name,
                     std::string const& argument, double limitSeconds,
                     std::function<bool()> const& stillWaiting,
                     std::function<void(char const* line, double seconds)> const& onLine);

}  // namespace Bench

#endif  // TULK_BENCH_SUPPORT_CHILD_REPORT_H_
