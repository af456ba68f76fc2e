#!/usr/bin/env bash
# The main job, end to end on this machine, in two runs of the player:
#  1. development mode: the sample gameplay assembly from the packaged assets
#     runs Init, every frame, a script component and frame task, and talks to
#     the dev game server (echo mode) over the framed TCP connection;
#  2. update mode from an empty data folder against the dev update server
#     (slow, with corrupted answers): extraction, version check, verified
#     downloads, until the data folder holds the server's resource list.
# Run through ./dev demo.
set -euo pipefail
BUILD="${1:-build}"
BIN="$BUILD/bin"
WORK="$(mktemp -d)"
DEV_PID=""
GAME_PID=""
trap '[ -n "$DEV_PID" ] && kill "$DEV_PID" 2>/dev/null; [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null; rm -rf "$WORK"' EXIT

# wait_port FILE: the port a dev server printed as "listening 127.0.0.1:PORT".
wait_port() {
  for _ in $(seq 100); do grep -q listening "$1" 2>/dev/null && break; sleep 0.05; done
  sed -n 's/^listening 127.0.0.1://p' "$1"
}

mkdir -p "$WORK/app/StreamingAssets"
# The sample gameplay assembly is packaged when the build has it.
if [ -f "$BIN/HotFix_Project.dll" ]; then cp "$BIN/HotFix_Project.dll" "$WORK/app/StreamingAssets/"; fi
# Development mode also loads the symbols (mcs writes them in the runtime's own format).
if [ -f "$BIN/HotFix_Project.dll.mdb" ]; then cp "$BIN/HotFix_Project.dll.mdb" "$WORK/app/StreamingAssets/HotFix_Project.pdb"; fi

"$BIN/norhaven-devserver" game --port 0 > "$WORK/gameserver.out" &
GAME_PID=$!
echo "== norhaven: first scene in development mode (packaged gameplay assembly, dev game server)"
NORHAVEN_DEMO_GAME_PORT="$(wait_port "$WORK/gameserver.out")" \
"$BIN/norhaven" --app-dir "$WORK/app" --data-root "$WORK/data" --config app/config/debug.json \
  --fps 30 --frames 90 --timeout 60
echo "== norhaven: update run against the dev update server (UpdateMode on, empty data folder)"
SITE="$WORK/site/norhavn/hotfix/toupdate/android"
mkdir -p "$SITE/bundles" "$WORK/app-update/StreamingAssets"
for i in $(seq 1 60); do head -c 200000 /dev/urandom > "$SITE/bundles/b$i.unity3d"; done
if [ -f "$BIN/HotFix_Project.dll" ]; then cp "$BIN/HotFix_Project.dll" "$SITE/"; fi
"$BIN/norhaven-pack" list "$SITE" --version 2 --text v2.0.0
printf 'version|1|v1.0.0' > "$WORK/app-update/StreamingAssets/files.txt"
printf 'a:20200711;b:s:x;c:20200711;d:2|v2;e:2\n%.0s' 1 2 3 > "$WORK/site/norhavn/hotfix/unity-app-force-update"
# A slow server with a few corrupted answers, so the progress and the re-downloads show.
"$BIN/norhaven-devserver" update "$WORK/site" --port 0 --delay-ms 40 --corrupt-rate 0.1 > "$WORK/devserver.out" &
DEV_PID=$!
PORT="$(wait_port "$WORK/devserver.out")"
printf '{"update_server": "http://127.0.0.1:%s/", "UpdateMode": true}' "$PORT" > "$WORK/update.json"
"$BIN/norhaven" --app-dir "$WORK/app-update" --data-root "$WORK/data-update" --config "$WORK/update.json" \
  --network wifi --until "HotFix_Project: Init" --timeout 60
cmp -s "$SITE/files.txt" "$WORK/data-update/norhaven/files.txt" && echo "== the data folder holds the server's resource list"
echo "== demo finished"
