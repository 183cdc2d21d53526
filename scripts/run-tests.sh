#!/usr/bin/env bash
# Builds the given preset and runs the whole test suite inside the services the
# tests need. Usage: scripts/run-tests.sh [debug-asan|tsan]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug-asan}

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"

# Our defaults come first: options already in the environment are added
# after them (and win where they set the same option) instead of silently
# dropping leak detection or halting.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}

jobs=$(nproc)
exec ./scripts/with-test-services.sh ctest --preset "$preset" -j "$jobs"
