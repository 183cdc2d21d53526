#!/bin/bash
# Fails when a file of a layer includes a layer above it, or when a feature
# folder of the interface reaches the settings file itself (see SETTINGS
# below). The layers, lowest
# first (each may include itself and the layers before it); the core's layers,
# then the desktop interface's folders, then gui/main.cc on top:
LAYERS="core/base core/store core/contracts core/model core/playback core/googleplay core/app core/linux
gui/common gui/look gui/weblogin gui/table gui/controls gui/albums gui/sidebar gui/prefs gui/scrobbling
gui/desktop gui/shell gui"
LAYERS=$(echo $LAYERS)
# The interface's features get the settings through SettingsObserver
# (gui/common); only gui/common and the program's assembly (gui/shell) see
# the settings file. These folders may not include its header, name its
# class, or ask the application object for it (settingsFile(),
# preferences(), settings()):
SETTINGS_FREE="gui/look gui/weblogin gui/table gui/controls gui/albums gui/sidebar gui/prefs
gui/scrobbling gui/desktop"
SETTINGS_FREE=$(echo $SETTINGS_FREE)
#
# Usage: scripts/check-layers.sh [source root]   (default: this checkout)
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

failed=0
# Every folder with sources must have its place in the order.
for dir in core/*/ gui/*/; do
  dir=${dir%/}
  if [ -z "$(find "$dir" -name '*.h' -o -name '*.cc' | head -n 1)" ]; then
    continue
  fi
  case " $LAYERS " in
    *" $dir "*) ;;
    *) echo "$dir: not in the layer order of scripts/check-layers.sh"; failed=1 ;;
  esac
done

# One line per include of ours: file:line:#include "layer/...".
grep -r -n -o -E --include='*.h' --include='*.cc' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]+"(core|gui)/[^"]+"' core gui |
  awk -v layers="$LAYERS" '
    # core/<layer>/... and gui/<folder>/... are layers; a file directly in
    # gui/ (its main.cc) is the layer "gui".
    function layer(path,  parts, n) {
      n = split(path, parts, "/")
      return n > 2 ? parts[1] "/" parts[2] : parts[1]
    }
    BEGIN { n = split(layers, order, " "); for (i = 1; i <= n; i++) rank[order[i]] = i }
    {
      split($0, fields, ":")
      file = fields[1]; line = fields[2]
      match($0, /"[^"]+"/); target = substr($0, RSTART + 1, RLENGTH - 2)
      own = layer(file); used = layer(target)
      if ((used in rank) && (own in rank) && rank[used] > rank[own]) {
        printf "%s:%s: %s includes %s, from %s above it\n", file, line, own, target, used
        bad = 1
      }
    }
    END { exit bad }' || failed=1

# One line per reach into the settings file, comments left out:
# file:line: what it does.
settings_failed=0
for dir in $SETTINGS_FREE; do
  [ -d "$dir" ] || continue
  grep -r -n -H --include='*.h' --include='*.cc' '' "$dir"
done |
  awk '
    {
      split($0, fields, ":")
      file = fields[1]; line = fields[2]
      code = substr($0, length(file) + length(line) + 3)
      sub(/\/\/.*/, "", code)
      what = ""
      if (code ~ /#[[:space:]]*include[[:space:]]*"core\/linux\/settings_file_preferences\.h"/)
        what = "includes core/linux/settings_file_preferences.h"
      else if (code ~ /(^|[^A-Za-z0-9_])SettingsFilePreferences([^A-Za-z0-9_]|$)/)
        what = "names SettingsFilePreferences"
      else if (code ~ /(^|[^A-Za-z0-9_])settingsFile[[:space:]]*\(/)
        what = "calls settingsFile()"
      else if (code ~ /(->|\.)[[:space:]]*preferences[[:space:]]*\([[:space:]]*\)/)
        what = "calls preferences() on the application object"
      else if (code ~ /[Aa]pp[A-Za-z0-9_]*[[:space:]]*(\(\))?[[:space:]]*(->|\.)[[:space:]]*settings[[:space:]]*\([[:space:]]*\)/)
        what = "calls settings() on the application object"
      if (what != "") {
        printf "%s:%s: %s; a feature gets the settings as a SettingsObserver\n", file, line, what
        bad = 1
      }
    }
    END { exit bad }' || settings_failed=1

if [ $failed -ne 0 ]; then
  echo "Layer order, lowest first: $LAYERS"
fi
if [ $settings_failed -ne 0 ]; then
  echo "Folders that reach the settings only through SettingsObserver: $SETTINGS_FREE"
fi
if [ $failed -ne 0 ] || [ $settings_failed -ne 0 ]; then
  exit 1
fi
echo "Layers include only themselves and the layers below: $LAYERS"
echo "Features reach the settings only through SettingsObserver: $SETTINGS_FREE"
