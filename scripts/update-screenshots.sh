#!/usr/bin/env bash
# Takes the main window's pictures again (docs/main-window-modern-dark.png
# and docs/main-window-cocoa.png): the README shows them and the interface
# tests compare the program with them. Run it after a deliberate change of
# look and review the new pictures before committing them. Each picture is
# taken in a program of its own, as the test suite runs them.
# Usage: scripts/update-screenshots.sh [BUILD_DIR]   (default build/debug-asan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/debug-asan}
cmake --build "$build" --target gui_tests
for test in ModernDarkAtStart CocoaAtStartAndSwitchingAtRunTime; do
  TULK_UPDATE_SCREENSHOTS=1 "$root/scripts/with-test-services.sh" \
    "$build/tests/gui_tests" --gtest_filter="MainWindowScreenshotTest.$test"
done
echo "updated: $root/docs/main-window-modern-dark.png $root/docs/main-window-cocoa.png"
