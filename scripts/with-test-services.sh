#!/usr/bin/env bash
# Runs a command with the services the tests need, private to this run, and
# stops them afterwards:
#   - a private D-Bus session bus with an unlocked keyring (Secret Service);
#   - a PulseAudio daemon with null sinks "tulk_a" (the default) and "tulk_b";
#   - an X server (Xvfb, 1280x1024x24) for the interface tests, as DISPLAY
#     (scripts/with-test-display.sh).
# Nothing under the real home directory is touched.
# Usage: scripts/with-test-services.sh COMMAND [ARG...]
set -euo pipefail

if [ "${TULK_TEST_SERVICES_INNER:-}" != 1 ]; then
  scratch=$(mktemp -d /tmp/tulk-test.XXXXXX)
  export TULK_TEST_SCRATCH=$scratch
  export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/run
  export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  status=0
  TULK_TEST_SERVICES_INNER=1 dbus-run-session -- "$0" "$@" || status=$?
  rm -rf "$scratch"
  exit $status
fi

# Inside the private session bus from here on.
pulse_pid=
cleanup() {
  if [ -n "$pulse_pid" ]; then kill "$pulse_pid" 2>/dev/null || true; fi
  if [ -n "${keyring_pid:-}" ]; then kill "$keyring_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

# The keyring: unlocking with a password creates the default collection.
keyring_env=$(echo -n tulk-test | timeout 20 gnome-keyring-daemon --unlock --components=secrets 2>/dev/null || true)
keyring_pid=$(echo "$keyring_env" | sed -n 's/^GNOME_KEYRING_PID=//p')
eval "$(echo "$keyring_env" | sed -n 's/^\(GNOME_KEYRING_CONTROL=.*\)$/export \1/p')"

# PulseAudio with two null sinks; -n needs the native protocol loaded by hand.
pulseaudio --daemonize=no --exit-idle-time=-1 -n --log-target=stderr --log-level=error \
  --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=tulk_a" \
  --load="module-null-sink sink_name=tulk_b" 2>"$TULK_TEST_SCRATCH/pulse.log" &
pulse_pid=$!
for _ in $(seq 1 100); do
  if pactl info >/dev/null 2>&1; then break; fi
  sleep 0.1
done
pactl set-default-sink tulk_a >/dev/null 2>&1 || echo "warning: PulseAudio did not start (see $TULK_TEST_SCRATCH/pulse.log)" >&2

# Qt WebEngine's sandbox refuses to run as root.
export QTWEBENGINE_DISABLE_SANDBOX=1

# An X server of our own for the interface tests.
"$(dirname "$0")/with-test-display.sh" "$@"
