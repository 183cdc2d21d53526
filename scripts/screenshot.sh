#!/usr/bin/env bash
# Takes the README's screenshot (docs/screenshot.png): the demo under the
# test services' X server, signed in, with a song playing.
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default build/debug-asan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/debug-asan}
mkdir -p "$root/docs"
"$root/scripts/with-test-services.sh" "$root/scripts/demo-smoke.sh" "$build" "$root/docs/screenshot.png"
