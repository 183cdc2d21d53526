#!/usr/bin/env bash
# Smoke test of the demo that `make run` starts, without a screen of its own:
# run it inside scripts/with-test-services.sh (an X server, a sound server
# with null sinks). The demo window appears, the user signs in on the
# stand-in's filled-in page, the library is stored, a song plays to the null
# sink and is announced to the Last.fm stand-in, quitting (SIGTERM, as the
# session ends it) ends Tulk with code 0 and stops the stand-in. Then the
# demo runs a second time: it signs in from the keychain without a page and
# plays from the stored library while the stand-in still holds back its
# answer to the library request. Optionally saves a screenshot on the way.
#
# Usage: scripts/demo-smoke.sh [BUILD_DIR] [SCREENSHOT.png]
#   (default build/debug-asan). TULK_DEMO_SMOKE_PLAY=0 leaves out the
#   playback step.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/debug-asan}
shot=${2:-}
demo=$(mktemp -d /tmp/tulk-demo-smoke.XXXXXX)
log=$demo.log
demo_pid=
cleanup() {
  if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; then
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
  fi
  rm -rf "$demo"
}
trap cleanup EXIT
fail() {
  echo "demo smoke: $*" >&2
  tail -20 "$log" >&2 || true
  exit 1
}
# Waits up to a minute for a visible window whose title matches; prints its
# id. (A search finds nothing when a window goes away while it looks: it is
# tried again.)
window() {
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.25
  done
  return 1
}
# Waits until the demo has started Tulk. Before that the demo makes its
# songs (on its first run), starts its keyring and the stand-in, which on a
# busy machine or in a build with sanitizers takes well over a minute: the
# window's minute counts from Tulk's start, not from the demo's.
tulk_started() {
  local deadline=$((SECONDS + 240))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -s "$demo/run/tulk.pid" ] && return 0
    kill -0 "$demo_pid" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}
press() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  sleep 0.3
  xdotool key --window "$1" "$2"
}

TULK_DEMO_DIR=$demo timeout 600 "$root/scripts/run-demo.sh" "$build" > "$log" 2>&1 &
demo_pid=$!

tulk_started || fail "the demo did not start Tulk"
main=$(window '^Tulk$') || fail "no main window"
prefs=$(window '^Preferences$') || fail "the first run did not open the preferences"
# The sign-in browser, a process of its own, starts with the program.
helper_program=$(cd "$build" && pwd -P)/gui/tulk-web-login
helpers() { pgrep -f "^$helper_program" || true; }
[ -n "$(helpers)" ] || fail "no sign-in browser started with the program"
press "$prefs" Return  # the default button: Log In
auth=$(window '^Authentication$') || fail "no sign-in window"
sleep 3                # the page loads with the demo's address and password
press "$auth" Return   # signs in
for _ in $(seq 1 240); do
  if ls "$demo/data/Tulk/"googlemusic-*.db >/dev/null 2>&1; then break; fi
  sleep 0.25
done
ls "$demo/data/Tulk/"googlemusic-*.db >/dev/null 2>&1 || fail "the library was not stored"

if [ "${TULK_DEMO_SMOKE_PLAY:-1}" = 1 ]; then
  press "$main" space   # Play
  played=
  for _ in $(seq 1 120); do
    # A song's audio was fetched and a stream plays (not paused) to the sink.
    if grep -q '^GET /clip/' "$demo/run/standin.log" &&
       pactl list sink-inputs 2>/dev/null | grep -q 'Corked: no'; then played=1; break; fi
    sleep 0.25
  done
  [ -n "$played" ] || fail "no song played"
  # The demo's Last.fm user hears of the song, signed as Last.fm checks.
  announced=
  for _ in $(seq 1 80); do
    if grep -q '^lastfm track.updateNowPlaying$' "$demo/run/standin.log"; then announced=1; break; fi
    sleep 0.25
  done
  [ -n "$announced" ] || fail "the playing song was not announced to Last.fm"
  ! grep -q 'bad-signature' "$demo/run/standin.log" || fail "a Last.fm call had a wrong signature"
fi
if [ -n "$shot" ]; then
  # The preferences window aside, so that the main window shows.
  xdotool windowmove "$prefs" 760 420 2>/dev/null || true
  sleep 4
  "$build/tools/screen-grab" "$shot" || fail "no screenshot"
fi

# The sign-in browser (a process of its own) quits once the sign-in is
# over.
for _ in $(seq 1 40); do
  [ -z "$(helpers)" ] && break
  sleep 0.25
done
[ -z "$(helpers)" ] || fail "a sign-in browser still runs after the sign-in"

# Quit. (Under an X server without a window manager no window of Tulk is
# active once the sign-in window has gone, so its Quit key cannot be typed:
# the program is ended as the desktop's session would end it.)
quit_demo() {
  local standin_pid status=0
  standin_pid=$(cat "$demo/run/standin.pid")
  kill -TERM "$(cat "$demo/run/tulk.pid")"
  for _ in $(seq 1 120); do
    if ! kill -0 "$demo_pid" 2>/dev/null; then break; fi
    sleep 0.25
  done
  kill -0 "$demo_pid" 2>/dev/null && fail "Tulk did not quit"
  wait "$demo_pid" || status=$?
  demo_pid=
  [ "$status" = 0 ] || fail "Tulk ended with code $status"
  kill -0 "$standin_pid" 2>/dev/null && fail "the stand-in is still running"
  [ -z "$(helpers)" ] || fail "a sign-in browser is still running"
}
quit_demo
grep -q '"signIns":\["' "$demo/standin/state.json" 2>/dev/null ||
  fail "the stand-in did not keep the sign-in"

# The second run: signed in from the keychain, the stored library shown and
# playing before the stand-in answers the library request.
release=$demo/release-library
rm -f "$demo/run/tulk.pid"
TULK_DEMO_DIR=$demo TULK_DEMO_HOLD_LIBRARY=$release timeout 600 "$root/scripts/run-demo.sh" "$build" \
  > "$log" 2>&1 &
demo_pid=$!
tulk_started || fail "the demo did not start Tulk on the second run"
main=$(window '^Tulk$') || fail "no main window on the second run"
if [ "${TULK_DEMO_SMOKE_PLAY:-1}" = 1 ]; then
  played=
  for _ in $(seq 1 120); do
    press "$main" space   # Play, once the stored library is there
    for _ in $(seq 1 8); do
      if grep -q '^GET /clip/' "$demo/run/standin.log"; then played=1; break; fi
      sleep 0.25
    done
    [ -n "$played" ] && break
  done
  [ -n "$played" ] || fail "the stored library did not play before the service answered"
else
  for _ in $(seq 1 120); do
    grep -q '^POST /music/services/loadalltracks' "$demo/run/standin.log" && break
    sleep 0.25
  done
fi
[ -z "$(xdotool search --onlyvisible --name '^Authentication$' 2>/dev/null || true)" ] ||
  fail "the second run showed the sign-in page"
! grep -q '^POST /signin' "$demo/run/standin.log" || fail "the second run signed in on the page"
touch "$release"

# Closing the window hides it; running the demo again meanwhile is
# launching Tulk again: it ends at once, and the running one shows its
# window, with its stand-in still serving.
"$root/tests/scripts/close_window.py" "$main" || fail "cannot ask the main window to close"
for _ in $(seq 1 40); do
  [ -z "$(xdotool search --onlyvisible --name '^Tulk$' 2>/dev/null || true)" ] && break
  sleep 0.25
done
[ -z "$(xdotool search --onlyvisible --name '^Tulk$' 2>/dev/null || true)" ] ||
  fail "closing the main window did not hide it"
standin_before=$(cat "$demo/run/standin.pid")
status=0
TULK_DEMO_DIR=$demo timeout 60 "$root/scripts/run-demo.sh" "$build" > "$demo/again.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "running the demo again ended with $status: $(tail -5 "$demo/again.log")"
window '^Tulk$' > /dev/null || fail "running the demo again did not bring the window back"
[ "$(cat "$demo/run/standin.pid")" = "$standin_before" ] && kill -0 "$standin_before" ||
  fail "running the demo again replaced the stand-in"
! grep -q 'error opening' "$demo/again.log" || fail "running the demo again opened the store"
quit_demo
echo "demo smoke: passed"
