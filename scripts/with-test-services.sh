#!/usr/bin/env bash
# Runs a command with the services the tests need, private to this run, and
# stops them afterwards. Nothing under the real home directory is touched.
set -euo pipefail

scratch=$(mktemp -d /tmp/tulk-test.XXXXXX)
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/run
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$scratch"' EXIT

"$@"
