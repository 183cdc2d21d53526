#!/usr/bin/env bash
# The program as a desktop installs it: `cmake --install` into a temporary
# prefix (below DESTDIR) holds both programs, a desktop entry that
# desktop-file-validate accepts (its name is the media player's
# DesktopEntry) and the icons; then the installed `tulk`, in folders of its
# own:
#   - starts and shows its window; closing the window (as a window
#     manager's close button does) only hides it;
#   - a second launch while it runs (on the same session bus, and on a bus
#     of its own with the same runtime folder) exits 0 without opening a
#     store, the first keeps running and shows its window again, under the
#     later launch's start-up id;
#   - quits with code 0 within 2 s by SIGTERM, by the media player's Quit
#     (a call that expects no answer) and by Ctrl+Q, leaving no sign-in
#     browser behind; a launch with the first gone starts normally.
# How long each step took is printed. A second launch is a new process: in
# the sanitizer build its start alone takes most of a second on an idle
# machine (the hand-over itself a few milliseconds), so its bound leaves
# room for a loaded one.
# Runs inside scripts/with-test-services.sh (an X server).
#
# Usage: installed_program_test.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
scratch=$(mktemp -d /tmp/tulk-installed.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  # A key typed as its window went can stay down in the server and repeat
  # into the next test's window (Ctrl+Q into a shortcut recorder): the keys
  # this test types are let go.
  xdotool keyup ctrl q 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "installed program: $*" >&2
  tail -20 "$scratch"/tulk-*.log 2>/dev/null >&2 || true
  exit 1
}

DESTDIR=$scratch/root cmake --install "$build" --prefix /usr > "$scratch/install.log" ||
  fail "cmake --install failed: $(cat "$scratch/install.log")"
root=$scratch/root/usr
for file in bin/tulk bin/tulk-web-login share/applications/tulk.desktop \
    share/icons/hicolor/scalable/apps/tulk.svg; do
  [ -e "$root/$file" ] || fail "not installed: $file"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/tulk.png
  [ -s "$png" ] || fail "no ${size}px icon"
  [ "$(python3 -c 'import struct, sys; print("%d %d" % struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:24]))' "$png")" = "$size $size" ] ||
    fail "the ${size}px icon is not $size px"
done
[ -x "$root/bin/tulk" ] && [ -x "$root/bin/tulk-web-login" ] || fail "the programs are not executable"
entry=$root/share/applications/tulk.desktop
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -qx 'Icon=tulk' "$entry" || fail "the entry names another icon"
grep -qx 'Exec=tulk' "$entry" || fail "the entry runs another program"
grep -q '^Categories=.*Audio;.*Player;' "$entry" || fail "the entry is not an audio player"

# The installed program in folders of its own (on the test services' bus:
# this test runs alone), with the sound server found where it was.
if [ -z "${PULSE_SERVER:-}" ] && [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; then
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
fi
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
export XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
tulk=$root/bin/tulk
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0
run=0
# Bounds in tenths of a second: quitting, and a second launch's whole run.
quit_bound=${TULK_QUIT_TENTHS:-20}
launch_bound=${TULK_LAUNCH_TENTHS:-50}

# The visible windows of the program whose own title matches (the search
# alone also matches other names a window carries).
visible() {
  local w name
  for w in $(xdotool search --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true); do
    name=$(xdotool getwindowname "$w" 2>/dev/null || true)
    if [[ $name =~ $2 ]]; then echo "$w"; fi
  done
}
# Waits for such a window; prints it.
window() {
  for _ in $(seq 1 240); do
    w=$(visible "$1" "$2" | head -1)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.25
  done
  return 1
}
start() {
  run=$((run + 1))
  "$tulk" > "$scratch/tulk-$run.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  window "$pid" '^Tulk$' > /dev/null || fail "launch $run: no main window"
  # Started up: its media player is on the bus.
  for _ in $(seq 1 80); do
    if dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.tulk /org/mpris/MediaPlayer2 \
        org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2 string:DesktopEntry \
        > "$scratch/entry" 2>/dev/null; then break; fi
    sleep 0.25
  done
  grep -q '"tulk"' "$scratch/entry" || fail "launch $run: the media player's DesktopEntry is not tulk"
}
# Ends within the quit bound with code 0, and no sign-in browser of it is
# left.
ends_cleanly() {
  local status=0 waited=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -le "$quit_bound" ] || fail "$1: still running after $waited tenths of a second"
  done
  wait "$pid" || status=$?
  echo "installed program: $1 ended within $waited tenths of a second"
  [ "$status" = 0 ] || fail "$1: exit code $status"
  sleep 0.5
  ! pgrep -f "^$root/bin/tulk-web-login" > /dev/null || fail "$1: a sign-in browser is left"
}
# Types a key into the program's main window (looked up anew: the window
# may have been made again since).
press() {
  local w
  w=$(window "$1" '^Tulk$') || fail "no main window to type $2 into"
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  sleep 0.3
  xdotool key --window "$w" "$2" 2>/dev/null || true
}

# Closing the main window hides it; a second launch hands over to the
# first, which shows its window again, and ends: on the same session bus,
# and on a bus of its own (a second `dbus-run-session`, as the demo script
# makes one) with the same runtime folder.
start
first=$pid
launch=0
for how in "" "dbus-run-session --"; do
  launch=$((launch + 1))
  w=$(window "$first" '^Tulk$') || fail "no main window to close"
  "$(dirname "$0")/close_window.py" "$w" || fail "cannot ask the window to close"
  for _ in $(seq 1 40); do
    [ -n "$(visible "$first" '^Tulk$')" ] || break
    sleep 0.25
  done
  [ -z "$(visible "$first" '^Tulk$')" ] || fail "closing the main window did not hide it"
  kill -0 "$first" || fail "closing the main window ended the program"
  began=$(date +%s%N)
  status=0
  # shellcheck disable=SC2086  # $how is a command prefix or nothing
  # As a desktop launches it: with a start-up id, under which the first
  # shows its window (the window manager's cue to give it the focus).
  launch_id=tulk-test-$launch-$$_TIME$launch
  DESKTOP_STARTUP_ID=$launch_id timeout 10 $how "$tulk" > "$scratch/tulk-second-$launch.log" 2>&1 ||
    status=$?
  took=$(( ($(date +%s%N) - began) / 1000000 ))
  [ "$status" = 0 ] || fail "the second launch ${how:+($how) }ended with $status"
  echo "installed program: the second launch ${how:+($how) }ended after $took ms"
  [ "$took" -le $((launch_bound * 100)) ] || fail "the second launch ${how:+($how) }took $took ms"
  ! grep -q 'error opening' "$scratch/tulk-second-$launch.log" ||
    fail "the second launch ${how:+($how) }opened a store"
  kill -0 "$first" || fail "the first program ended"
  shown=
  for _ in $(seq 1 20); do
    shown=$(visible "$first" '^Tulk$')
    [ -z "$shown" ] || break
    sleep 0.1
  done
  [ -n "$shown" ] || fail "the first program did not show its window after the second launch ${how:+($how)}"
  xprop -id "$shown" _NET_STARTUP_ID | grep -qF "\"$launch_id\"" ||
    fail "the window was not shown under the second launch's start-up id"
done

# The first quits as the session's end ends it (SIGTERM); the other paths
# of quitting in the program are QuitPathsTest's.
kill -TERM "$first"
ends_cleanly "SIGTERM"

# With the first gone, a launch starts normally. The media player's Quit
# ends it, also sent as a call that expects no answer (as media widgets
# send it; dbus-send sends a signal unless told to call).
start
dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.tulk /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Quit || fail "cannot send the media player's Quit"
ends_cleanly "the media player's Quit"

# Ctrl+Q quits.
start
press "$pid" ctrl+q
ends_cleanly "Ctrl+Q"
echo "installed program: passed"
