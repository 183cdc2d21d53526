#!/usr/bin/env bash
# Runs Tulk against the stand-in service with a demo account (make run).
#
# Everything of the demo stays in its own folder (default build/demo): the
# settings, the library store, the caches, the generated song clips, the
# keyring of a private D-Bus session, and the stand-in's own state (the
# sign-ins it issued, the account's edits), so that a second run signs in
# by itself and shows the stored library at once, as with the real service;
# the user's own settings and sign-in are not touched. Quitting Tulk stops
# the stand-in.
#
# Usage: scripts/run-demo.sh [--fresh] [BUILD_DIR]   (default build/release)
#   --fresh  starts over: the demo folder's settings, library, keyring and
#            the stand-in's state are removed first (the song clips stay).
# Launched again while the demo runs (or while it starts), it waits for the
# running demo's Tulk and launches Tulk once more on its bus: the running
# one shows its window, and its stand-in and settings stay.
# Environment: TULK_DEMO_DIR (the demo folder), TULK_DEMO_READY (a file that
# gets the stand-in's address once it serves), TULK_DEMO_HOLD_LIBRARY (a
# file: the stand-in answers the library's first page only once it
# exists); for scripts that drive the demo.
set -euo pipefail

fresh=
if [ "${1:-}" = --fresh ]; then
  fresh=1
  shift
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
demo=${TULK_DEMO_DIR:-$root/build/demo}
tulk=$build/gui/tulk
standin=$build/standin/tulk-standin
# The sign-in window's browser, a program of its own beside tulk.
for program in "$tulk" "$build/gui/tulk-web-login" "$standin"; do
  if [ ! -x "$program" ]; then echo "missing $program: build it first (make run does)" >&2; exit 1; fi
done

# Whether a Tulk holds the lock file $1 (Tulk keeps it in its runtime
# folder while it runs, taken after its name on the session bus). Read from
# the kernel's table of locks: taking the lock to try it, however briefly,
# would turn away the demo's own Tulk if it claimed the lock at that moment,
# and end the demo. Matched by the file's inode number alone, as overlay
# file systems show locks under the device beneath them.
tulk_runs() {
  local inode
  inode=$(stat -c %i "$1" 2>/dev/null) || return 1
  awk -v inode="$inode" '$2 == "FLOCK" && $4 == "WRITE" {
      n = split($6, id, ":"); if (id[n] == inode) found = 1
    } END { exit !found }' /proc/locks
}

if [ "${TULK_DEMO_INNER:-}" != 1 ]; then
  # One demo at a time: this launch holds the demo's lock (on descriptor 9)
  # from here until its Tulk has ended, so no second launch starts a second
  # stand-in or points the settings elsewhere. A launch that finds it taken
  # waits for that demo's Tulk and hands over to it (below), or takes the
  # lock when that demo ends first.
  mkdir -p "$demo/run"
  exec 9>> "$demo/demo.lock"
  waited=
  handover_deadline=$((SECONDS + 300))
  while ! flock -n 9; do
    bus=$(cat "$demo/run/bus" 2>/dev/null || true)
    if [ -n "$bus" ] && tulk_runs "$demo/run/tulk.lock"; then
      export XDG_CONFIG_HOME=$demo/config XDG_DATA_HOME=$demo/data XDG_CACHE_HOME=$demo/cache
      export XDG_RUNTIME_DIR=$demo/run DBUS_SESSION_BUS_ADDRESS=$bus
      exec 9>&-
      exec "$tulk"
    fi
    if [ "$SECONDS" -ge "$handover_deadline" ]; then
      echo "the demo started by another launch did not show Tulk; try again" >&2
      exit 1
    fi
    if [ -z "$waited" ]; then echo "The demo is starting in another launch; waiting for it..." >&2; waited=1; fi
    sleep 0.1
  done
  if [ -n "$fresh" ]; then
    rm -rf "$demo/config" "$demo/data" "$demo/cache" "$demo/run" "$demo/standin"
  fi
  rm -f "$demo/run/bus"
  mkdir -p "$demo/config" "$demo/data" "$demo/cache" "$demo/clips" "$demo/run" "$demo/standin"
  chmod 700 "$demo/run"
  # The songs' audio: a few tunes, each a chord that changes, made once.
  # Each lasts over 30 s, the shortest song Last.fm takes (older demo
  # folders with shorter clips get new ones).
  if [ ! -s "$demo/clips/clips.txt" ] || awk '$2 < 30000 { short = 1 } END { exit !short }' \
      "$demo/clips/clips.txt"; then
    echo "Making the demo's songs (once)..." >&2
    # Each song is made by a process of its own, side by side: one after
    # the other they take a good part of a minute on a busy machine.
    roots=(220 247 262 294 330 349 392 440)
    makers=()
    : > "$demo/clips/clips.tmp"
    for i in "${!roots[@]}"; do
      f=${roots[$i]}
      seconds=$((32 + i * 2))
      name=clip-$i.mp3
      (
        set -o pipefail
        sox -n -r 44100 -c 2 -t wav - synth "$seconds" sine "$f" sine $((f * 5 / 4)) \
            sine $((f * 3 / 2)) tremolo 2 40 fade q 1 "$seconds" 2 vol 0.35 2>/dev/null |
          lame --quiet -b 128 - "$demo/clips/$name"
      ) &
      makers+=($!)
      echo "$name $((seconds * 1000))" >> "$demo/clips/clips.tmp"
    done
    for maker in "${makers[@]}"; do
      wait "$maker" || { echo "the demo's songs could not be made (sox, lame)" >&2; exit 1; }
    done
    mv "$demo/clips/clips.tmp" "$demo/clips/clips.txt"
  fi
  # The sound server keeps being the user's, found before the runtime folder
  # becomes the demo's.
  if [ -z "${PULSE_SERVER:-}" ] && [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; then
    export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  fi
  export XDG_CONFIG_HOME=$demo/config XDG_DATA_HOME=$demo/data XDG_CACHE_HOME=$demo/cache
  export XDG_RUNTIME_DIR=$demo/run
  # The demo itself runs in a D-Bus session of its own, without the lock's
  # descriptor: this shell keeps the lock until the demo has ended, and
  # nothing the demo leaves behind can hold it.
  status=0
  TULK_DEMO_INNER=1 dbus-run-session -- "$0" "$@" 9>&- || status=$?
  exit $status
fi

# Inside the demo's own D-Bus session from here on.
echo "$DBUS_SESSION_BUS_ADDRESS" > "$demo/run/bus"
standin_pid=
keyring_pid=
cleanup() {
  if [ -n "$standin_pid" ]; then kill "$standin_pid" 2>/dev/null || true; wait "$standin_pid" 2>/dev/null || true; fi
  if [ -n "$keyring_pid" ]; then kill "$keyring_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

# The demo's keyring (kept in the demo's data folder), unlocked.
keyring_env=$(echo -n tulk-demo | timeout 20 gnome-keyring-daemon --unlock --components=secrets 2>/dev/null || true)
keyring_pid=$(echo "$keyring_env" | sed -n 's/^GNOME_KEYRING_PID=//p')

hold=()
if [ -n "${TULK_DEMO_HOLD_LIBRARY:-}" ]; then hold=(--hold-library-until "$TULK_DEMO_HOLD_LIBRARY"); fi
"$standin" --clips "$demo/clips" --state "$demo/standin/state.json" "${hold[@]}" \
  > "$demo/run/standin.out" 2> "$demo/run/standin.log" &
standin_pid=$!
echo "$standin_pid" > "$demo/run/standin.pid"
# The stand-in makes the whole demo account before it serves: a few
# seconds, far longer on a busy machine or in a build with sanitizers. It is
# waited for while it runs, up to two minutes.
ready=
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ]; do
  ready=$(grep '^ready ' "$demo/run/standin.out" || true)
  if [ -n "$ready" ] || ! kill -0 "$standin_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$ready" ]; then echo "the stand-in did not start (see $demo/run/standin.log)" >&2; exit 1; fi
read -r _ base music_host client_key lastfm_host lastfm_key lastfm_secret lastfm_user lastfm_session \
  <<< "$ready"
if [ -n "${TULK_DEMO_READY:-}" ]; then echo "$base" > "$TULK_DEMO_READY"; fi

# The stand-in's Last.fm: its shared secret in the keyring, where Tulk reads
# it for the API key of the settings; and on the demo's first run, the demo's
# Last.fm user signed in, so that the songs played are scrobbled from the
# start (switching Last.fm off in the preferences stays off).
printf %s "$lastfm_secret" |
  secret-tool store --label="Tulk Last.fm API" service com.corvel.tulk.lastfm-api \
    account "$lastfm_key" || echo "the Last.fm secret could not be stored" >&2
if [ ! -e "$XDG_DATA_HOME/demo-lastfm-signed-in" ]; then
  printf %s "$lastfm_session" |
    secret-tool store --label="Tulk Last.fm" service com.corvel.tulk.lastfm \
      account "$lastfm_user" && touch "$XDG_DATA_HOME/demo-lastfm-signed-in"
fi

# Point Tulk at the stand-in: the host settings in the demo's settings file.
python3 - "$XDG_CONFIG_HOME/Tulk/settings.json" "$base" "$music_host" "$client_key" \
  "http://$lastfm_host" "$lastfm_key" <<'PY'
import json, os, sys
path, base, music, key, lastfm, lastfm_key = sys.argv[1:]
os.makedirs(os.path.dirname(path), exist_ok=True)
try:
    settings = json.load(open(path))
except Exception:
    settings = {}
settings.update({
    "GoogleMusicServiceHost": base,
    "GoogleMusicHost": music,
    "GoogleMusicCookieDomain": "127.0.0.1",
    "GoogleMusicClientKey": key,
    "ReachabilityHost": "127.0.0.1",
    "LastFmServiceHost": lastfm,
    "LastFmApiKey": lastfm_key,
})
tmp = path + ".tmp"
json.dump(settings, open(tmp, "w"), indent=1)
os.replace(tmp, path)
PY

# The sign-in engine refuses to run as root without this.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
"$tulk" &
tulk_pid=$!
echo "$tulk_pid" > "$demo/run/tulk.pid"
status=0
wait "$tulk_pid" || status=$?
exit $status
