#!/usr/bin/env bash
# The program on a settings file that the user (or another program) filled
# with values of the wrong kind: once per kind (an object, a list, a text, a
# number, a boolean, null, numbers beyond the 64-bit range), every key the
# program reads holds such a value at once, beside a value of the user's
# own. Each time `tulk`, in folders of its own:
#   - starts and shows its main window, and the preferences window that a
#     first run opens (the wrong "NotFirstRun" counts as unset);
#   - opens the equaliser (Ctrl+Alt+E), which reads its settings again;
#   - is still running a few seconds later;
#   - quits with code 0 by SIGTERM;
#   - leaves the file holding the user's value, and under every key either
#     the wrong value (never rewritten for being wrong) or a value of the
#     key's kind that the program stored since; nothing is set aside as
#     damaged.
# Runs inside scripts/with-test-services.sh (an X server, the session bus).
#
# Usage: wrong_kind_settings_test.sh TULK_PROGRAM KEY_LIST_PROGRAM
set -euo pipefail

tulk=$1
keys=$2
scratch=$(mktemp -d /tmp/tulk-wrong-kind.XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  # A key typed as its window went can stay down in the server and repeat
  # into the next test's window: the keys this test types are let go.
  xdotool keyup ctrl alt e 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "wrong-kind settings ($kind): $*" >&2
  tail -30 "$scratch/tulk-$kind.log" >&2 2>/dev/null || true
  exit 1
}

"$keys" > "$scratch/keys" || { echo "cannot list the settings keys" >&2; exit 1; }
[ -s "$scratch/keys" ] || { echo "no settings keys listed" >&2; exit 1; }

# The sound server stays where the test services put it.
if [ -z "${PULSE_SERVER:-}" ] && [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; then
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0

# The program's visible windows whose title matches.
visible() {
  local w name
  for w in $(xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null || true); do
    name=$(xdotool getwindowname "$w" 2>/dev/null || true)
    if [[ $name =~ $1 ]]; then echo "$w"; fi
  done
}
# Waits for such a window while the program runs; prints it.
window() {
  local w
  for _ in $(seq 1 240); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for \"$1\""
    w=$(visible "$1" | head -1)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.25
  done
  fail "no window \"$1\""
}

for kind in ${TULK_WRONG_KINDS:-object list text number boolean null beyond-range}; do
  began=$(date +%s%N)
  home=$scratch/$kind
  export HOME=$home/home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
  export XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/Tulk" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  settings=$XDG_CONFIG_HOME/Tulk/settings.json
  python3 - "$kind" "$scratch/keys" "$settings" <<'EOF'
import sys
kind, keys, path = sys.argv[1:]
# Values as JSON text; beyond the 64-bit range in both directions.
values = {
    "object": ['{"name": "ThemeCocoa", "value": 1}'],
    "list": ['[1, "ThemeCocoa", [true]]'],
    "text": ['"12"'],
    "number": ['7'],
    "boolean": ['true'],
    "null": ['null'],
    "beyond-range": ['1e300', '-18446744073709551617', '18446744073709551616', '-1e300'],
}[kind]
names = [line.split()[0] for line in open(keys) if line.strip()]
members = ['  "UserNote": "kept by the user"']
members += ['  "%s": %s' % (name, values[i % len(values)]) for i, name in enumerate(names)]
open(path, "w").write("{\n" + ",\n".join(members) + "\n}\n")
EOF
  cp "$settings" "$scratch/written-$kind.json"

  "$tulk" > "$scratch/tulk-$kind.log" 2>&1 &
  pid=$!
  main=$(window '^Tulk$')
  window '^Preferences$' > /dev/null
  echo "wrong-kind settings: $kind: windows after $(( ($(date +%s%N) - began) / 1000000 )) ms"
  # The key is typed again while the window is not there: a key sent as the
  # preferences window takes the focus can go astray.
  shown=
  for _ in $(seq 1 10); do
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key --window "$main" ctrl+alt+e 2>/dev/null || true
    for _ in $(seq 1 8); do
      kill -0 "$pid" 2>/dev/null || fail "the program ended while opening the equaliser"
      shown=$(visible '^Equalizer$' | head -1)
      [ -z "$shown" ] || break 2
      sleep 0.25
    done
  done
  [ -n "$shown" ] || fail "Ctrl+Alt+E showed no equaliser"
  # Settings read later (timers, the first deliveries) have their turn.
  for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended after start-up"
    sleep 0.1
  done
  kill -TERM "$pid"
  status=0
  waited=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -le 100 ] || fail "still running 10 s after SIGTERM"
  done
  wait "$pid" || status=$?
  pid=
  [ "$status" = 0 ] || fail "exit code $status"
  ! grep -qE 'terminate called|runtime error|AddressSanitizer' "$scratch/tulk-$kind.log" ||
    fail "the program reported a fault"
  grep -q 'holds .* where .* belongs' "$scratch/tulk-$kind.log" ||
    fail "the log does not name a wrong-kind setting"

  ls "$XDG_CONFIG_HOME/Tulk/" | grep -q damaged && fail "the settings file was set aside as damaged"
  python3 - "$scratch/keys" "$scratch/written-$kind.json" "$settings" <<'EOF' || fail "the settings file lost values"
import json, math, sys
keys, written, path = sys.argv[1:]
before = json.load(open(written))
after = json.load(open(path))
def number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v) and abs(v) < 2**64
fits = {
    "boolean": lambda v: isinstance(v, bool) or number(v),
    "integer": lambda v: isinstance(v, bool) or (number(v) and -2**63 <= v < 2**63),
    "unsigned": lambda v: number(v) and 0 <= v,
    "number": number,
    "text": lambda v: isinstance(v, str),
    "list": lambda v: isinstance(v, list),
    "object": lambda v: isinstance(v, dict),
}
failed = False
if after.get("UserNote") != "kept by the user":
    print("the user's own value is gone", file=sys.stderr); failed = True
for line in open(keys):
    if not line.strip(): continue
    name, kind = line.split()
    if name not in after:
        print("%s: gone" % name, file=sys.stderr); failed = True
        continue
    value = after[name]
    # A number the program wrote back unchanged may come out as a double.
    same = value == before[name] or (
        isinstance(value, (int, float)) and isinstance(before[name], (int, float))
        and not isinstance(value, bool) and not isinstance(before[name], bool)
        and float(value) == float(before[name]))
    if not same and not fits[kind](value):
        print("%s: %r became %r, not a %s" % (name, before[name], value, kind), file=sys.stderr)
        failed = True
sys.exit(1 if failed else 0)
EOF
  took=$(( ($(date +%s%N) - began) / 1000000 ))
  echo "wrong-kind settings: $kind: started, showed its windows, quit cleanly, kept the file ($took ms)"
done
echo "wrong-kind settings: passed"
