#!/bin/bash
# The layer check on small planted trees: an include from a lower layer of a
# higher one fails it, includes downwards and within a layer pass, and a
# folder missing from the order fails it. Usage: check_layers_test.sh SOURCE_DIR
set -u
script=$1/scripts/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case: expected exit (0 pass, 1 fail), then "file|included header" lines.
check() {
  local name=$1 expected=$2; shift 2
  local tree=$work/$name
  mkdir -p "$tree"
  for planted in "$@"; do
    local file=${planted%%|*} include=${planted#*|}
    mkdir -p "$tree/$(dirname "$file")"
    echo "#include \"$include\"" >> "$tree/$file"
  done
  "$script" "$tree" > "$tree.out" 2>&1
  local got=$?
  if [ "$got" -ne "$expected" ]; then
    echo "FAIL $name: exit $got, expected $expected"; cat "$tree.out"; failures=1
  else
    echo "ok   $name"
  fi
}

check downward_in_gui 0 "gui/shell/wiring.cc|gui/table/song_table_model.h" "gui/table/song_table_model.h|gui/common/gui_thread.h" \
  "gui/common/gui_thread.h|core/base/executor.h" "core/base/executor.h|core/base/log.h"
check main_on_top 0 "gui/main.cc|gui/shell/tulk_main.h" "gui/shell/tulk_main.h|gui/desktop/tray_controller.h"
check upward_between_gui_folders 1 "gui/table/song_table_model.h|gui/shell/main_window.h" "gui/shell/main_window.h|gui/common/gui_thread.h"
check upward_feature_to_feature 1 "gui/sidebar/sidebar_model.cc|gui/desktop/tray_controller.h" "gui/desktop/tray_controller.h|gui/common/gui_thread.h"
check core_includes_gui 1 "core/model/song.cc|gui/common/gui_thread.h" "gui/common/gui_thread.h|core/base/executor.h"
check upward_in_core 1 "core/base/executor.cc|core/playback/player.h" "core/playback/player.h|core/base/executor.h"
check folder_without_place 1 "gui/extras/thing.cc|gui/common/gui_thread.h" "gui/common/gui_thread.h|core/base/executor.h"
exit $failures
