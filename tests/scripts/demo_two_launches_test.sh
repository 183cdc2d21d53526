#!/usr/bin/env bash
# Two launches of the demo 30 ms apart: one demo runs, with one stand-in, and
# the settings point at that stand-in; the second launch hands over to the
# first's Tulk and ends. Quitting Tulk ends the demo and its stand-in.
#
# The demo script runs as it is, on a build folder of small programs in
# place of Tulk, its sign-in browser and the stand-in: the stand-in prints
# its "ready" line and serves nothing; Tulk takes the runtime folder's lock
# as the program does (a launch that finds it taken hands over and ends) and
# runs until a "quit" file appears.
#
# Usage: tests/scripts/demo_two_launches_test.sh (run inside
# scripts/with-test-services.sh or any session with dbus-run-session).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/tulk-demo-launches.XXXXXX)
first=
second=
cleanup() {
  touch "$work/demo/quit" 2>/dev/null || true
  for pid in $first $second; do
    if kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
    wait "$pid" 2>/dev/null || true
  done
  if [ -s "$work/demo/standin-starts" ]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done < "$work/demo/standin-starts"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "demo launches: $*" >&2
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

build=$work/build
demo=$work/demo
mkdir -p "$build/gui" "$build/standin" "$demo/clips"
echo "clip-0.mp3 40000" > "$demo/clips/clips.txt"

cat > "$build/standin/tulk-standin" <<'STANDIN'
#!/usr/bin/env bash
# --clips DIR --state FILE: the demo folder is the state file's grandparent.
state=$4
demo=$(dirname "$(dirname "$state")")
echo $$ >> "$demo/standin-starts"
echo "ready http://127.0.0.1:$$ music.standin.test key 127.0.0.1:1 lfkey lfsecret lfuser lfsession"
exec sleep 300
STANDIN

cat > "$build/gui/tulk" <<'TULK'
#!/usr/bin/env bash
demo=$(dirname "$XDG_RUNTIME_DIR")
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

TULK_DEMO_DIR=$demo "$root/scripts/run-demo.sh" "$build" > "$work/launch-1.log" 2>&1 &
first=$!
sleep 0.03
TULK_DEMO_DIR=$demo "$root/scripts/run-demo.sh" "$build" > "$work/launch-2.log" 2>&1 &
second=$!

lines() { [ -s "$1" ] && [ "$(wc -l < "$1")" -ge "$2" ]; }
wait_for lines "$demo/windows" 1 || fail "no Tulk window"
wait_for lines "$demo/handovers" 1 || fail "the second launch did not hand over"

# One of the two launches ended after handing over; the other runs the demo.
ended=
deadline=$((SECONDS + 60))
while [ -z "$ended" ] && [ "$SECONDS" -lt "$deadline" ]; do
  for pid in $first $second; do
    if ! kill -0 "$pid" 2>/dev/null; then ended=$pid; fi
  done
  [ -n "$ended" ] || sleep 0.05
done
[ -n "$ended" ] || fail "both launches still run"
wait "$ended" || fail "the launch that handed over failed"
if [ "$ended" = "$first" ]; then running=$second; first=; else running=$first; second=; fi
kill -0 "$running" 2>/dev/null || fail "no launch runs the demo"

[ "$(wc -l < "$demo/standin-starts")" = 1 ] || fail "stand-ins started: $(wc -l < "$demo/standin-starts")"
[ "$(wc -l < "$demo/windows")" = 1 ] || fail "more than one Tulk window"
standin=$(cat "$demo/standin-starts")
kill -0 "$standin" 2>/dev/null || fail "the demo's stand-in is gone"
host=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["GoogleMusicServiceHost"])' \
  "$demo/config/Tulk/settings.json")
[ "$host" = "http://127.0.0.1:$standin" ] || fail "the settings point at $host, the stand-in is $standin"

# Quitting Tulk ends the demo and its stand-in, and frees the demo for the
# next launch.
touch "$demo/quit"
wait "$running" || fail "the demo ended with an error"
first=
second=
wait_for eval "! kill -0 $standin 2>/dev/null" || fail "the stand-in outlived the demo"
flock -n "$demo/demo.lock" true || fail "the demo's lock outlived the demo"
echo "demo launches: ok"
