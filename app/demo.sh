#!/usr/bin/env bash
# The main job, end to end on this machine: the player starts its first
# scene and runs the start-up sequence. Run through ./dev demo.
set -euo pipefail
BUILD="${1:-build}"
BIN="$BUILD/bin"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/app/StreamingAssets"
# The sample gameplay assembly is packaged when the build has it.
if [ -f "$BIN/HotFix_Project.dll" ]; then cp "$BIN/HotFix_Project.dll" "$WORK/app/StreamingAssets/"; fi

echo "== norhaven: first scene in development mode (packaged assets, no update server)"
"$BIN/norhaven" --app-dir "$WORK/app" --data-root "$WORK/data" --config app/config/debug.json \
  --fps 30 --frames 90 --timeout 60
echo "== demo finished"
