#!/usr/bin/env bash
# Runs a command with an X server of its own (Xvfb, 1280x1024x24) as DISPLAY
# and stops the server afterwards. Falls back to Qt's offscreen platform (and
# no DISPLAY) when Xvfb cannot start.
# Usage: scripts/with-test-display.sh COMMAND [ARG...]
set -euo pipefail

log_dir=${TULK_TEST_SCRATCH:-}
own_log_dir=
if [ -z "$log_dir" ]; then
  log_dir=$(mktemp -d /tmp/tulk-display.XXXXXX)
  own_log_dir=$log_dir
fi
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "$own_log_dir" ]; then rm -rf "$own_log_dir"; fi
}
trap cleanup EXIT

# The first display number that is free. -noreset: by default the server
# resets when its last client leaves, and a reset drops every connection
# still being set up; a test program that checks the display and then
# connects, or one that starts while another ends, would then be refused.
display_number=
for n in $(seq 90 140); do
  if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -maxclients 512 -noreset \
    </dev/null >"$log_dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  # Two runs may pick the same number at once: the display is ours only when
  # its lock file names our server, not merely when a socket appears.
  for _ in $(seq 1 100); do
    if [ -e "/tmp/.X11-unix/X$n" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null &&
     [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
    display_number=$n
    break
  fi
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
done
if [ -n "$display_number" ]; then
  export DISPLAY=":$display_number"
else
  echo "warning: Xvfb did not start (see $log_dir/xvfb.log); interface tests run offscreen" >&2
  own_log_dir=
  unset DISPLAY
  export QT_QPA_PLATFORM=offscreen
fi

status=0
"$@" || status=$?
exit $status
