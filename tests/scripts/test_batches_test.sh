#!/bin/bash
# The test batches (tests/cmake/test_batches.cmake and the scripts it runs)
# on a small program built for it (batch_sample/): ctest's verdict on a
# passing, a skipped and a failing batch, whatever the failing one printed;
# a crash and a hang name the tests they kept from running; a suite of a
# disabled test makes no batch; and a build of the program alone lists the
# tests it has now. Usage: test_batches_test.sh SOURCE_DIR
set -u
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
batch=$source_dir/tests/cmake/run_test_batch.sh

fail() { echo "FAIL $*"; failures=1; }

cp -r "$source_dir/tests/scripts/batch_sample" "$work/src"
if ! cmake -S "$work/src" -B "$work/build" -G Ninja -D "TULK_SOURCE_DIR=$source_dir" \
    >"$work/configure.log" 2>&1 || ! cmake --build "$work/build" >"$work/build.log" 2>&1; then
  cat "$work/configure.log" "$work/build.log"
  echo "FAIL the sample did not build"
  exit 1
fi
program=$work/build/sample_tests

# ctest's verdict on one batch ("Passed", "Skipped", "Failed" or "absent"),
# from the summary line of a run saved in $1.
verdict() {
  local line
  line=$(grep -E "Test +#[0-9]+: $2 " "$1") || { echo absent; return; }
  case ${line#*": $2 "} in
    *Passed*) echo Passed ;;
    *Skipped*) echo Skipped ;;
    *Failed* | *Exception* | *Timeout*) echo Failed ;;
    *) echo "unknown: $line" ;;
  esac
}

# case: the variables of the run, then "batch=verdict" pairs.
check_run() {
  local name=$1 variables=$2; shift 2
  local out=$work/$name.out
  (cd "$work/build" && env $variables ctest --output-on-failure >"$out" 2>&1)
  local pair wrong=
  for pair in "$@"; do
    local got
    got=$(verdict "$out" "${pair%%=*}")
    if [ "$got" != "${pair#*=}" ]; then
      fail "$name: ${pair%%=*} is $got, expected ${pair#*=}"
      wrong=1
    else
      echo "ok   $name: ${pair%%=*} ${pair#*=}"
    fi
  done
  if [ -n "$wrong" ]; then cat "$out"; fi
}

# Whether the saved output $2 of case $1 holds the line $3.
expect_line() {
  if grep -qxF -- "$3" "$2"; then echo "ok   $1: says '$3'"; else fail "$1: no line '$3'"; cat "$2"; fi
}

check_run plain "SAMPLE=1" \
  sample:Passes=Passed sample:Skips=Skipped sample:FailsSayingSkipped=Failed \
  sample:Crashes=Passed sample:Hangs=Passed sample:OnlyDisabled=absent

check_run crash "SAMPLE_CRASH=1" sample:Crashes=Failed sample:Passes=Passed
expect_line crash "$work/crash.out" "  running when it ended: Crashes.Second"
expect_line crash "$work/crash.out" "  not run: Crashes.Third"

# A hang, and a test the program does not have, through the batch runner
# itself (ctest's own limit is minutes).
SAMPLE_HANG=1 "$batch" 2 "$program" Hangs.First Hangs.Second Hangs.Third >"$work/hang.out" 2>&1
[ $? -ne 0 ] || fail "hang: the batch passed"
expect_line hang "$work/hang.out" "  running when it ended: Hangs.Second"
expect_line hang "$work/hang.out" "  not run: Hangs.Third"

"$batch" 60 "$program" Passes.One Passes.Gone >"$work/gone.out" 2>&1
[ $? -ne 0 ] || fail "gone: a batch naming a test the program lacks passed"
expect_line gone "$work/gone.out" "  not run: Passes.Gone"

# A test added and one renamed, then a build of the program alone.
sed -i 's/^TEST(Passes, Two) {}$/TEST(Passes, Renamed) {}\nTEST(Added, Runs) {}/' "$work/src/sample_test.cc"
cmake --build "$work/build" --target sample_tests >"$work/rebuild.log" 2>&1 || { cat "$work/rebuild.log"; fail "rebuild"; }
check_run rebuilt "SAMPLE=1" sample:Added=Passed sample:Passes=Passed
(cd "$work/build" && ctest -R '^sample:Passes$' -V >"$work/renamed.out" 2>&1)
expect_line rebuilt "$work/renamed.out" "1: [ RUN      ] Passes.Renamed"

# The batches' arguments changed (a filter), then a build of the program alone.
sed -i 's/NAME shared)$/NAME shared FILTER "-Hangs.*")/' "$work/src/CMakeLists.txt"
cmake --build "$work/build" --target sample_tests >"$work/refilter.log" 2>&1 || { cat "$work/refilter.log"; fail "refilter"; }
check_run refiltered "SAMPLE=1" sample:Hangs=absent sample:Passes=Passed

exit $failures
