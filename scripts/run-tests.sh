#!/usr/bin/env bash
# Builds the given preset and runs the whole test suite inside the services the
# tests need. Usage: scripts/run-tests.sh [debug-asan|tsan]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug-asan}

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

jobs=$(nproc)
exec ./scripts/with-test-services.sh ctest --preset "$preset" -j "$jobs"
