#!/bin/bash
# The layer check on small planted trees: an include from a lower layer of a
# higher one fails it, includes downwards and within a layer pass, and a
# folder missing from the order fails it. A feature folder of the interface
# that reaches the settings file itself fails it; gui/common and gui/shell
# may, and comments and look-alike names pass. Usage: check_layers_test.sh
# SOURCE_DIR
set -u
script=$1/scripts/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case: expected exit (0 pass, 1 fail), then "file|included header" lines.
check() {
  local name=$1 expected=$2; shift 2
  local planted lines=()
  for planted in "$@"; do lines+=("${planted%%|*}|#include \"${planted#*|}\""); done
  check_code "$name" "$expected" "${lines[@]}"
}

# case: expected exit, then "file|line of code" lines, planted as they stand.
check_code() {
  local name=$1 expected=$2; shift 2
  local tree=$work/$name
  mkdir -p "$tree"
  for planted in "$@"; do
    local file=${planted%%|*} code=${planted#*|}
    mkdir -p "$tree/$(dirname "$file")"
    echo "$code" >> "$tree/$file"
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

# Reaching the settings file from a feature folder: one planted line fails
# the check, and the message names that line.
check_settings() {
  local name=$1 planted=$2
  check_code "$name" 1 "$planted"
  if ! grep -q "^${planted%%|*}:1: .*SettingsObserver" "$work/$name.out"; then
    echo "FAIL $name: the message does not name ${planted%%|*}:1"; cat "$work/$name.out"; failures=1
  fi
}
settings_header='#include "core/linux/settings_file_preferences.h"'
check_settings settings_header_in_prefs "gui/prefs/equaliser.cc|$settings_header"
check_settings settings_class_in_table "gui/table/columns.h|class SettingsFilePreferences;"
check_settings settings_file_call_in_desktop "gui/desktop/tray.cc|  auto file = app->settingsFile();"
check_settings preferences_call_in_controls \
  "gui/controls/volume.cc|  long v = _app->preferences().integerForKey(kVolumeKey);"
check_settings settings_call_in_albums "gui/albums/zoom.cc|  _app->settings().changedConnector();"
check_settings settings_in_nested_weblogin_folder "gui/weblogin/browser/view.cc|  IApp::instance()->preferences();"
# Where the program is assembled, in the settings object itself, in
# comments, and for other things named alike, it passes.
check_code settings_where_allowed 0 \
  "gui/shell/app.cc|$settings_header" "gui/shell/app.cc|  _settings = app->settingsFile();" \
  "gui/common/settings_observer.cc|$settings_header" \
  "gui/common/settings_observer.cc|  SettingsFilePreferences& file = *_settings;" \
  "gui/prefs/equaliser.cc|  // Unlike app->preferences(), this follows SettingsFilePreferences." \
  "gui/weblogin/browser/view.cc|  _page->settings()->setAttribute(kImages, false);" \
  "gui/table/columns.cc|  std::string const settingsFileName = name;" \
  "gui/desktop/tray.cc|  _preferences.boolForKey(kStatusBarModeKey);"
exit $failures
