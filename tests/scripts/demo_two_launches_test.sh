#!/usr/bin/env bash
# Launches of the demo that overlap: whatever their timing, one demo runs,
# with one stand-in, and the settings point at that stand-in; every other
# launch hands over to the running demo's Tulk and ends. Quitting Tulk ends
# the demo and its stand-in.
#
# Several demo folders are launched side by side, each three times at
# offsets and with Tulk start-up times drawn at random, beside a busy loop
# at low priority for each core: a launch that waits must never take the
# place of one that is starting.
#
# The demo script runs as it is, on a build folder of small programs in
# place of Tulk, its sign-in browser and the stand-in: the stand-in prints
# its "ready" line and serves nothing; Tulk takes the runtime folder's lock
# as the program does, once (a launch that finds it taken hands over and
# ends), and runs until a "quit" file appears.
#
# Usage: tests/scripts/demo_two_launches_test.sh (run inside
# scripts/with-test-services.sh or any session with dbus-run-session).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/tulk-demo-launches.XXXXXX)
demos=3
launches=3
# The pids of launches still to be waited for, and of the busy loops.
pending=()
load=()
cleanup() {
  for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done
  for demo in "$work"/demo-*; do touch "$demo/quit" 2>/dev/null || true; done
  for pid in "${pending[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
    wait "$pid" 2>/dev/null || true
  done
  for starts in "$work"/demo-*/standin-starts; do
    if [ -s "$starts" ]; then
      while read -r pid; do kill "$pid" 2>/dev/null || true; done < "$starts"
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "demo launches: $*" >&2
  ps -eo pid,ppid,etimes,args | cut -c1-200 | grep -F "$work" >&2 || true
  for f in "$work"/demo-*/standin-starts "$work"/demo-*/windows "$work"/demo-*/handovers; do echo "$f: $(cat $f | tr '\n' ' ')" >&2; done
  for log in "$work"/launch-*.log; do echo "--- $log" >&2; cat "$log" >&2 || true; done
  exit 1
}
# Waits up to a minute for a condition (a command).
wait_for() {
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  return 1
}
lines() { [ -s "$1" ] && [ "$(wc -l < "$1")" -ge "$2" ]; }
count() { if [ -s "$1" ]; then wc -l < "$1"; else echo 0; fi; }

build=$work/build
mkdir -p "$build/gui" "$build/standin"

cat > "$build/standin/tulk-standin" <<'STANDIN'
#!/usr/bin/env bash
# --clips DIR --state FILE: the demo folder is the state file's grandparent.
state=$4
demo=$(dirname "$(dirname "$state")")
echo $$ >> "$demo/standin-starts"
echo "ready http://127.0.0.1:$$ music.standin.test key 127.0.0.1:1 lfkey lfsecret lfuser lfsession"
exec sleep 300
STANDIN

# Tulk takes a while to start, more or less each time, before it claims
# the runtime folder's lock.
cat > "$build/gui/tulk" <<'TULK'
#!/usr/bin/env bash
demo=$(dirname "$XDG_RUNTIME_DIR")
sleep "0.0$((RANDOM % 10))"
exec 8>> "$XDG_RUNTIME_DIR/tulk.lock"
if ! flock -n 8; then
  echo handed-over >> "$demo/handovers"
  exit 0
fi
echo $$ >> "$demo/windows"
deadline=$((SECONDS + 120))
while [ ! -e "$demo/quit" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
TULK

printf '#!/bin/sh\nexit 0\n' > "$build/gui/tulk-web-login"
chmod +x "$build/standin/tulk-standin" "$build/gui/tulk" "$build/gui/tulk-web-login"

for _ in $(seq "$(nproc)"); do
  nice -n 19 timeout 120 sh -c 'while :; do :; done' &
  load+=($!)
done

# launch_pids[d] holds demo d's launches, "pid pid pid".
launch_pids=()
for d in $(seq "$demos"); do
  demo=$work/demo-$d
  mkdir -p "$demo/clips"
  echo "clip-0.mp3 40000" > "$demo/clips/clips.txt"
done
for d in $(seq "$demos"); do
  pids=
  for l in $(seq "$launches"); do
    TULK_DEMO_DIR=$work/demo-$d "$root/scripts/run-demo.sh" "$build" > "$work/launch-$d-$l.log" 2>&1 &
    pids="$pids $!"
    pending+=($!)
    sleep "0.0$((RANDOM % 8))"
  done
  launch_pids[d]=$pids
done

# In each demo the launches but one end after handing over; the other runs
# the demo.
running=()
for d in $(seq "$demos"); do
  demo=$work/demo-$d
  wait_for lines "$demo/windows" 1 || fail "demo $d: no Tulk window"
  wait_for lines "$demo/handovers" $((launches - 1)) ||
    fail "demo $d: handovers: $(count "$demo/handovers") of $((launches - 1))"
  runs=
  ended=0
  deadline=$((SECONDS + 60))
  while [ "$ended" -lt $((launches - 1)) ] && [ "$SECONDS" -lt "$deadline" ]; do
    ended=0
    for pid in ${launch_pids[d]}; do kill -0 "$pid" 2>/dev/null || ended=$((ended + 1)); done
    [ "$ended" -ge $((launches - 1)) ] || sleep 0.05
  done
  for pid in ${launch_pids[d]}; do
    if kill -0 "$pid" 2>/dev/null; then
      [ -z "$runs" ] || fail "demo $d: more than one launch runs the demo"
      runs=$pid
    else
      wait "$pid" || fail "demo $d: a launch that handed over failed"
    fi
  done
  [ -n "$runs" ] || fail "demo $d: no launch runs the demo"
  running[d]=$runs
  [ "$(count "$demo/standin-starts")" = 1 ] ||
    fail "demo $d: stand-ins started: $(count "$demo/standin-starts")"
  [ "$(count "$demo/windows")" = 1 ] || fail "demo $d: more than one Tulk window"
  standin=$(cat "$demo/standin-starts")
  kill -0 "$standin" 2>/dev/null || fail "demo $d: the demo's stand-in is gone"
  host=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["GoogleMusicServiceHost"])' \
    "$demo/config/Tulk/settings.json")
  [ "$host" = "http://127.0.0.1:$standin" ] ||
    fail "demo $d: the settings point at $host, the stand-in is $standin"
done

for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done
load=()

# Quitting Tulk ends the demo and its stand-in, and frees the demo for the
# next launch.
for d in $(seq "$demos"); do touch "$work/demo-$d/quit"; done
for d in $(seq "$demos"); do
  demo=$work/demo-$d
  wait "${running[d]}" || fail "demo $d: the demo ended with an error"
  standin=$(cat "$demo/standin-starts")
  wait_for eval "! kill -0 $standin 2>/dev/null" || fail "demo $d: the stand-in outlived the demo"
  flock -n "$demo/demo.lock" true || fail "demo $d: the demo's lock outlived the demo"
done
pending=()
echo "demo launches: ok"
