// How a test program ends, as the program itself does: the core's
// process-wide objects (executors, the value lock, the player's background
// work) are not stopped in order, so a test program that returned from main
// would run their static destructors while pool threads may still use them.
#ifndef TULK_TESTS_SUPPORT_TEST_PROGRAM_END_H_
#define TULK_TESTS_SUPPORT_TEST_PROGRAM_END_H_

namespace Tulk {

// The exit code of a run that passed with every test it ran skipped; ctest
// reports such a batch as skipped (SKIP_RETURN_CODE).
constexpr int kEveryTestSkippedExitCode = 77;

// Runs the leak check of an AddressSanitizer build (its report and exit code
// as at a normal exit), flushes the standard streams and ends the process
// with `status`, or with kEveryTestSkippedExitCode when `status` is 0 and
// every test that ran was skipped (and at least one ran), without running
// static destructors (a web engine's threads may still draw then). Races
// that ThreadSanitizer reported during the run still give its failing exit
// code.
[[noreturn]] void endTestProgram(int status);

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_TEST_PROGRAM_END_H_
