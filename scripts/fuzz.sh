#!/usr/bin/env bash
# Builds a libFuzzer target with clang and runs it on its seed corpus.
# Usage: scripts/fuzz.sh [name] [seconds]   (default: answer, 300)
# Crashes are written to build/fuzz/artifacts/. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-answer}
seconds=${2:-300}

# clang and its libFuzzer runtime, when missing.
if ! command -v clang++ >/dev/null ||
   ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi
./scripts/install-deps.sh

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTULK_FUZZ=ON -DTULK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "${name}_fuzz"

# The seed corpus stays small and read-only; what the run finds goes to a
# scratch corpus beside the build.
work="$build/corpus/$name"
mkdir -p "$work" "$build/artifacts"
"$build/${name}_fuzz" "$work" "fuzz/corpus/$name" -max_total_time="$seconds" \
  -max_len=65536 -timeout=10 -artifact_prefix="$build/artifacts/" -print_final_stats=1
