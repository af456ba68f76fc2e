#!/usr/bin/env bash
# The main job, end to end: a phone game's shell updating itself, then
# running the frozen city. Run through ./dev demo [--window].
#  1. builds the sample content with the project's tools: city and UI art and
#     object templates (norhaven-cityart), sounds (norhaven-sounds), bundles
#     (norhaven-pack bundle), the signed resource lists (norhaven-pack list
#     --sign) and the sample gameplay assembly (built with the player);
#  2. starts the dev update server (slow, with a few faults) and the dev game
#     server playing the city timeline (app/demo/timeline.json);
#  3. runs the player from an empty data folder: first-run extraction, version
#     check, the signed resource update (live progress line), the hot-fix load,
#     then the city, driven by what the game server sends;
#  4. runs it once more as a test build, with the in-game log viewer open;
#  5. leaves the pictures and the WAV of the run in one folder, named at the end.
# The player takes fixed steps (--steady) with a fixed seed, so the city
# pictures are the same every time. Environment (for tests):
#   NORHAVEN_DEMO_OUT       output folder (default BUILD/demo)
#   NORHAVEN_DEMO_SCREEN    screen size (default 540x960)
#   NORHAVEN_DEMO_TIMELINE  the game server's timeline (default app/demo/timeline.json)
#   NORHAVEN_DEMO_DELAY_MS  the update server's delay before each answer (default 900)
set -euo pipefail
BUILD="${1:-build}"
[ $# -gt 0 ] && shift
WINDOW=0
for arg in "$@"; do
  case "$arg" in
    --window) WINDOW=1 ;;
    *) echo "demo: unknown option '$arg' (only --window)" >&2; exit 2 ;;
  esac
done
BIN="$BUILD/bin"
OUT="${NORHAVEN_DEMO_OUT:-$BUILD/demo}"
SCREEN="${NORHAVEN_DEMO_SCREEN:-540x960}"
TIMELINE="${NORHAVEN_DEMO_TIMELINE:-app/demo/timeline.json}"
DELAY_MS="${NORHAVEN_DEMO_DELAY_MS:-900}"
WORK="$(mktemp -d)"
DEV_PID=""
GAME_PID=""
cleanup() {
  for pid in $DEV_PID $GAME_PID; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# wait_port FILE: the port a dev server printed as "listening 127.0.0.1:PORT".
wait_port() {
  for _ in $(seq 200); do grep -q listening "$1" 2>/dev/null && break; sleep 0.05; done
  sed -n 's/^listening 127.0.0.1://p' "$1"
}
step() { echo; echo "== $*"; }

rm -rf "$OUT"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"

step "1. content: art, object templates and sounds, packed into bundles"
CONTENT="$WORK/content"
SITE="$WORK/site/norhavn/hotfix/toupdate/android"
mkdir -p "$CONTENT" "$SITE"
# norhaven-cityart draws the city's sprite sheets and UI art and writes the
# object templates (CONTENT/src) with the packing rules (CONTENT/rules.json).
"$BIN/norhaven-cityart" "$CONTENT"
"$BIN/norhaven-sounds" "$CONTENT/src/sounds"
"$BIN/norhaven-pack" bundle "$CONTENT/src" "$SITE" --rules "$CONTENT/rules.json"
cp "$BIN/HotFix_Project.dll" "$SITE/"

step "2. signed resource lists (Ed25519): version 2 on the update server, version 1 packaged"
"$BIN/norhaven-pack" keygen "$WORK/demo-key" > /dev/null
"$BIN/norhaven-pack" list "$SITE" --version 2 --text v2.0.0 --sign "$WORK/demo-key"
printf 'a:20200711;b:s:x;c:20200711;d:2|v2;e:2\n%.0s' 1 2 3 > "$WORK/site/norhavn/hotfix/unity-app-force-update"
"$BIN/norhaven-pack" sign "$WORK/site/norhavn/hotfix/unity-app-force-update" "$WORK/demo-key"
# The packaged app holds the first release: the gameplay assembly; the update brings the rest.
PACKAGED="$WORK/app/StreamingAssets"
mkdir -p "$PACKAGED"
cp "$SITE/HotFix_Project.dll" "$PACKAGED/"
"$BIN/norhaven-pack" list "$PACKAGED" --version 1 --text v1.0.0 --sign "$WORK/demo-key"

step "3. servers on 127.0.0.1: the update server (slow, a few corrupted answers) and the game server (city timeline)"
# Each bundle's first answer is corrupted, so the verified re-downloads show.
"$BIN/norhaven-devserver" update "$WORK/site" --port 0 --delay-ms "$DELAY_MS" --fault-first 1 --fault corrupt \
  --only .unity3d --request-log "$WORK/requests.log" > "$WORK/devserver.out" &
DEV_PID=$!
# The player takes fixed steps paced by the wall clock (--steady), so its city
# clock never runs ahead of the server's: each event, sent a second early,
# waits in the gameplay code for its moment, and the pictures come out the same.
"$BIN/norhaven-devserver" game --port 0 --timeline "$TIMELINE" --lead 1 > "$WORK/gameserver.out" &
GAME_PID=$!
UPDATE_PORT="$(wait_port "$WORK/devserver.out")"
GAME_PORT="$(wait_port "$WORK/gameserver.out")"
[ -n "$UPDATE_PORT" ] && [ -n "$GAME_PORT" ] || { echo "demo: a dev server did not start" >&2; exit 1; }
echo "update server http://127.0.0.1:$UPDATE_PORT/   game server 127.0.0.1:$GAME_PORT"
printf '{"update_server": "http://127.0.0.1:%s/", "UpdateMode": true, "resource_public_key": "%s"}' \
  "$UPDATE_PORT" "$(cat "$WORK/demo-key.pub")" > "$WORK/config.json"

step "4. the player, from an empty data folder"
PACE=(--steady)
[ "$WINDOW" = 1 ] && PACE+=(--window)
NORHAVEN_DEMO_GAME_PORT="$GAME_PORT" \
"$BIN/norhaven" --app-dir "$WORK/app" --data-root "$WORK/data" --config "$WORK/config.json" \
  --network wifi --fps 30 --seed 1 --screen "$SCREEN" "${PACE[@]}" \
  --snapshot-dir "$OUT" \
  --snapshot-on "文件效验失败=update" \
  --snapshot-on "city moment city-day=city-day" \
  --snapshot-on "city moment heat-map=heat-map" \
  --snapshot-on "city moment night-snow=night-snow" \
  --snapshot-on "city moment rain=rain" \
  --audio-out "$OUT/sound.wav" --log "$OUT/player.log" \
  --until "city moment end" --timeout 150

step "what happened"
echo "update server: $(grep -c ' 200 ' "$WORK/requests.log" || true) answers, $(grep -c ' corrupt ' "$WORK/requests.log" || true) of them corrupted on purpose"
if cmp -s "$SITE/files.txt" "$WORK/data/norhaven/files.txt"; then
  echo "the data folder holds the server's signed resource list (version 2)"
else
  echo "demo: the data folder does not hold the server's resource list" >&2
  exit 1
fi
step "5. a test build: the same data folder again, with the in-game log viewer open from the start"
printf '{"update_server": "http://127.0.0.1:%s/", "UpdateMode": true, "resource_public_key": "%s", "OpenDebugTools": true}' \
  "$UPDATE_PORT" "$(cat "$WORK/demo-key.pub")" > "$WORK/config-test.json"
NORHAVEN_DEMO_GAME_PORT="$GAME_PORT" \
"$BIN/norhaven" --app-dir "$WORK/app" --data-root "$WORK/data" --config "$WORK/config-test.json" \
  --network wifi --fps 30 --seed 1 --screen "$SCREEN" --fast --snapshot-dir "$OUT" \
  --snapshot-on "city moment city-day=log-viewer" --log "$OUT/player-test.log" \
  --until "city moment city-day" --timeout 150 > /dev/null 2>&1

step "demo finished: pictures and sound in $OUT"
ls -l "$OUT"
