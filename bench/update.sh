#!/usr/bin/env bash
# Resource update, whole runs against nginx on loopback, beside a baseline in
# the same run: the same files fetched by 32 parallel curl processes and
# checked with md5sum -c. Cases: 2,000 files of 100 KiB and 20 of 10 MiB.
# The player's row is the whole process (start-up waits included) and, from
# its log, the update attempt alone (list fetch to the last verified file).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/BenchReport.bash"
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

now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$2"; }

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
ROOT="$WORK/site"
RES="$ROOT/norhavn/hotfix/toupdate/android"
mkdir -p "$RES" "$WORK/nginx/tmp" "$WORK/nginx/logs"
cat > "$WORK/nginx/nginx.conf" <<CONF
daemon off;
worker_processes 2;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/logs/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $WORK/nginx/tmp/body;
  proxy_temp_path $WORK/nginx/tmp/proxy;
  fastcgi_temp_path $WORK/nginx/tmp/fastcgi;
  uwsgi_temp_path $WORK/nginx/tmp/uwsgi;
  scgi_temp_path $WORK/nginx/tmp/scgi;
  sendfile on;
  keepalive_requests 100000;
  types { }
  default_type application/octet-stream;
  server { listen 127.0.0.1:$port; root $ROOT; location / { } }
}
CONF
/usr/sbin/nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -e "$WORK/nginx/logs/error.log" &
NGINX_PID=$!
for _ in $(seq 100); do
  if (echo > /dev/tcp/127.0.0.1/$port) 2>/dev/null; then break; fi
  sleep 0.05
done
BASE="http://127.0.0.1:$port/"
printf 'a:20200711;b:s:x;c:20200711;d:2|t;e:2\n%.0s' 1 2 3 > "$ROOT/norhavn/hotfix/unity-app-force-update"

printf '%-22s %10s %10s %10s %12s %12s\n' "case" "curl" "md5sum" "baseline" "norhaven" "update"

# run_case NAME COUNT SIZE TARGET: TARGET judges the update attempt (bench_row).
run_case() {
  local name="$1" count="$2" size="$3" target="$4"
  rm -rf "${RES:?}"/*
  python3 - "$RES" "$count" "$size" <<'PY'
import os, sys
root, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(count):
    with open(os.path.join(root, f"r{i:05d}.bin"), "wb") as f:
        f.write(os.urandom(size))
PY
  "$BIN/norhaven-pack" list "$RES" --version 2 --text v2.0
  sync

  # Baseline: 32 curl processes share the files, then one md5sum -c over them.
  local dl="$WORK/baseline"
  rm -rf "$dl"; mkdir -p "$dl"
  tail -n +2 "$RES/files.txt" | awk -F'|' '{print $2"  "$1}' > "$dl/sums"
  tail -n +2 "$RES/files.txt" | awk -F'|' -v base="${BASE}norhavn/hotfix/toupdate/android/" -v n=32 -v dir="$dl" \
    '{ k = (NR - 1) % n; printf "url = \"%s%s\"\noutput = \"%s/%s\"\n", base, $1, dir, $1 > (dir "/part" k ".cfg") }'
  local t0 t1 t2
  t0=$(now)
  local pids=()
  for cfg in "$dl"/part*.cfg; do curl -s -f -K "$cfg" & pids+=($!); done
  wait "${pids[@]}"
  t1=$(now)
  (cd "$dl" && md5sum -c --quiet sums)
  t2=$(now)

  # The player from an empty data folder.
  local app="$WORK/app" data="$WORK/data"
  rm -rf "$app" "$data"; mkdir -p "$app/StreamingAssets"
  printf 'version|1|v1.0.0' > "$app/StreamingAssets/files.txt"
  printf '{"update_server": "%s", "UpdateMode": true}' "$BASE" > "$WORK/config.json"
  local p0 p1
  p0=$(now)
  "$BIN/norhaven" --app-dir "$app" --data-root "$data" --config "$WORK/config.json" --network wifi \
    --until "Initialize OK!!!" --timeout 300 --log "$WORK/player.log" > /dev/null 2>&1
  p1=$(now)
  cmp -s "$RES/files.txt" "$data/norhaven/files.txt" || { echo "norhaven: files.txt differs" >&2; exit 1; }
  local attempt
  attempt=$(grep -o '下载用时间:[0-9:.]*' "$WORK/player.log" | tail -1 | sed 's/下载用时间://' |
            awk -F: '{ printf "%.3f", $1 * 3600 + $2 * 60 + $3 }')
  local base_total norhaven
  base_total=$(elapsed "$t0" "$t2")
  norhaven=$(elapsed "$p0" "$p1")
  printf '%-22s %9ss %9ss %9ss %11ss %11ss\n' "$name" "$(elapsed "$t0" "$t1")" "$(elapsed "$t1" "$t2")" \
    "$base_total" "$norhaven" "$attempt"
  bench_row "update of $name, attempt vs 32 curl + md5sum -c" "$attempt" "$base_total" s "$target"
  rm -rf "$dl" "$data"
}

echo "(norhaven = whole process incl. start-up waits; update = the attempt, list fetch to the last verified file)"
# The worker's 2 ms polling with one request per pass puts a floor of
# 2000 x 2 ms = 4.0 s under the small files; the target is that floor + 10 %.
run_case "2000 x 100 KiB" 2000 102400 "<= 4.4"
run_case "20 x 10 MiB" 20 10485760 "ratio <= 1.2"
