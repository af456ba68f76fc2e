#!/usr/bin/env bash
# Delta update against a full update, whole player runs against nginx on
# loopback in the same run: a 50 MiB release of 10 bundles, of which about
# 1 % of the content changed across 3 bundles (new random bytes, as a changed
# asset's compressed payload is). Both runs start from the old
# release (extracted from the package) and update to the new one; the full
# run's server has no patch list. Figures: the bytes nginx served for each
# update, and the update attempt's time (list fetch to the last verified file),
# over a player's link (8 MiB/s per connection) and, without a target, over
# bare loopback, where a whole file costs no more than a memory copy.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/BenchReport.bash"
source "$(dirname "${BASH_SOURCE[0]}")/BenchNginx.bash"
BUILD="${NH_BUILD_DIR:-build}"
BIN="$(cd "$BUILD/bin" && pwd)"
WORK="$(mktemp -d)"
NGINX_PID=""
cleanup() {
  if [ -n "$NGINX_PID" ]; then kill "$NGINX_PID" 2>/dev/null || true; wait "$NGINX_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
chmod 755 "$WORK"

port=$(free_port) bare=$(free_port)
ROOT="$WORK/site"
RES="$ROOT/norhavn/hotfix/toupdate/android"
mkdir -p "$RES" "$WORK/old" "$WORK/app/StreamingAssets"
bench_nginx_start "$WORK/nginx" "$port" "
  server { listen 127.0.0.1:$port; root $ROOT; limit_rate 8m; location / { } }
  server { listen 127.0.0.1:$bare; root $ROOT; location / { } }"
BASE="http://127.0.0.1:$port/"
printf 'a:20200711;b:s:x;c:20200711;d:2|t;e:2\n%.0s' 1 2 3 > "$ROOT/norhavn/hotfix/unity-app-force-update"

# The releases, from a seeded generator: the old one packaged, the new one served.
python3 - "$WORK/old" "$RES" <<'PY'
import os, random, sys
old, new = sys.argv[1], sys.argv[2]
rng = random.Random(27)
changed = 0
size, run = 5 * 1048576, 8192
for i in range(10):
    data = bytearray(rng.randbytes(size))
    with open(os.path.join(old, f"bundle{i:02d}.unity3d"), "wb") as f:
        f.write(data)
    if i % 3 == 1:  # 3 bundles: 21 changed runs of 8 KiB each, apart
        for slot in rng.sample(range(size // run), 21):
            data[slot * run:(slot + 1) * run] = rng.randbytes(run)
            changed += run
    with open(os.path.join(new, f"bundle{i:02d}.unity3d"), "wb") as f:
        f.write(data)
print(f"release 50 MiB, {changed / 1048576:.2f} MiB changed ({100 * changed / (10 * size):.2f} %)")
PY
cp "$WORK/old"/* "$WORK/app/StreamingAssets/"
"$BIN/norhaven-pack" list "$WORK/app/StreamingAssets" --version 1 --text v1
"$BIN/norhaven-pack" list "$RES" --version 2 --text v2
"$BIN/norhaven-pack" diff "$WORK/old" "$RES" "$RES"
sync
printf '{"update_server": "%s", "UpdateMode": true}' "$BASE" > "$WORK/link.json"
printf '{"update_server": "http://127.0.0.1:%s/", "UpdateMode": true}' "$bare" > "$WORK/bare.json"

# run_update NAME CONFIG: one player from an empty data folder; sets SERVED (bytes) and ATTEMPT (s).
run_update() {
  local name="$1" config="$WORK/$2.json" data="$WORK/data-$1" log="$WORK/player-$1.log"
  local before
  before=$(wc -l < "$WORK/nginx/logs/access.log" 2>/dev/null || echo 0)
  "$BIN/norhaven" --app-dir "$WORK/app" --data-root "$data" --config "$config" --network wifi \
    --until "Initialize OK!!!" --timeout 300 --log "$log" > /dev/null 2>&1
  cmp -s "$RES/files.txt" "$data/norhaven/files.txt" || { echo "$name: files.txt differs" >&2; exit 1; }
  for f in "$RES"/*.unity3d; do
    cmp -s "$f" "$data/norhaven/$(basename "$f")" || { echo "$name: $(basename "$f") differs" >&2; exit 1; }
  done
  # Everything the update asked for (the version file and the lists included).
  SERVED=$(tail -n +"$((before + 1))" "$WORK/nginx/logs/access.log" | awk '{ s += $3 } END { print s + 0 }')
  ATTEMPT=$(grep -o '下载用时间:[0-9:.]*' "$log" | tail -1 | sed 's/下载用时间://' |
            awk -F: '{ printf "%.3f", $1 * 3600 + $2 * 60 + $3 }')
  rm -rf "$data"
}

mv "$RES/files.txt.patches" "$WORK/files.txt.patches"
run_update full link
full_bytes=$SERVED full_time=$ATTEMPT
run_update full-bare bare
full_bare=$ATTEMPT
mv "$WORK/files.txt.patches" "$RES/files.txt.patches"
run_update delta link
delta_bytes=$SERVED delta_time=$ATTEMPT
run_update delta-bare bare
delta_bare=$ATTEMPT
for run in delta delta-bare; do
  grep -q "files.txt.patches: 3 patch(es)" "$WORK/player-$run.log" || { echo "$run: the patches were not used" >&2; exit 1; }
done

mib() { python3 -c "import sys; print(f'{int(sys.argv[1]) / 1048576:.3f}')" "$1"; }
printf '%-8s %14s %10s %16s\n' "update" "served MiB" "attempt s" "bare loopback s"
printf '%-8s %14s %10s %16s\n' full "$(mib "$full_bytes")" "$full_time" "$full_bare" \
  delta "$(mib "$delta_bytes")" "$delta_time" "$delta_bare"
bench_row "delta update (50 MiB release, 1 % changed): bytes served vs the full update" \
  "$(mib "$delta_bytes")" "$(mib "$full_bytes")" MiB "ratio <= 0.05"
bench_row "delta update: attempt time vs the full update, 8 MiB/s per connection" "$delta_time" "$full_time" s "ratio <= 1.0"
bench_row "delta update: attempt time vs the full update, bare loopback" "$delta_bare" "$full_bare" s
