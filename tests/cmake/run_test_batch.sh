#!/usr/bin/env bash
# Runs one batch of a test program for ctest (see test_batches.cmake): the
# named tests, in one process, within a time limit. Its exit code is the
# program's, 77 (every test skipped) included, unless the run did not go
# through every named test: a crash, a hang past the limit, or a test the
# program no longer has. Then it fails and names the test that was running
# and those that did not run, which the output would otherwise not show.
# Usage: run_test_batch.sh SECONDS PROGRAM TEST...
set -uo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 SECONDS PROGRAM TEST..." >&2
  exit 2
fi
seconds=$1
program=$2
shift 2
tests=("$@")
filter=$(IFS=:; echo "${tests[*]}")

log=$(mktemp "${TMPDIR:-/tmp}/tulk-batch.XXXXXX")
trap 'rm -f "$log"' EXIT

# Into a file rather than a pipe: a process the program started and left
# behind at a crash would keep a pipe open, and this script waiting on it.
# timeout signals its whole process group, the program's children too.
started=$SECONDS
timeout --kill-after=15 "$seconds" "$program" "--gtest_filter=$filter" >"$log" 2>&1
status=$?
elapsed=$((SECONDS - started))

# ctest keeps the start of a long output: the end, where a crash shows, is
# kept here instead, and the verdict below follows it.
size=$(stat -c %s "$log")
if [ "$size" -gt 262144 ]; then
  head -c 65536 "$log"
  printf '\n[... %d bytes of output left out ...]\n' $((size - 65536 - 131072))
  tail -c 131072 "$log"
else
  cat "$log"
fi

# gtest's own lines: "[ RUN      ] Suite.Test" when a test starts, and one
# of OK, FAILED or SKIPPED with its time when it ends.
declare -A started_tests ended_tests
while IFS= read -r line; do
  case $line in
    "[ RUN      ] "*) started_tests["${line#\[ RUN      \] }"]=1 ;;
    "[       OK ] "* | "[  FAILED  ] "* | "[  SKIPPED ] "*)
      # A parameterised test's line adds ", where GetParam() = ...".
      name=${line:13}
      case $name in *" ("*" ms)")
        name=${name% (*}
        ended_tests["${name%%, where *}"]=1
        ;;
      esac
      ;;
  esac
done <"$log"

running=()
not_run=()
for test in "${tests[@]}"; do
  if [ -z "${started_tests[$test]:-}" ]; then
    not_run+=("$test")
  elif [ -z "${ended_tests[$test]:-}" ]; then
    running+=("$test")
  fi
done

ended_early=
if [ $status -eq 124 ] || { [ $status -eq 137 ] && [ $elapsed -ge "$seconds" ]; }; then
  ended_early="did not end within $seconds s and was stopped"
elif [ $status -gt 128 ]; then
  ended_early="ended by signal $((status - 128))"
fi

if [ -z "$ended_early" ] && [ ${#not_run[@]} -eq 0 ] && [ ${#running[@]} -eq 0 ]; then
  exit $status
fi

echo
if [ -n "$ended_early" ]; then
  echo "The batch $ended_early (exit code $status)."
else
  echo "The batch did not run every test it names (exit code $status)."
fi
for test in "${running[@]}"; do echo "  running when it ended: $test"; done
for test in "${not_run[@]}"; do echo "  not run: $test"; done
if [ $status -eq 0 ] || [ $status -eq 77 ]; then exit 1; fi
exit $status
