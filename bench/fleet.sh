#!/usr/bin/env bash
# A fleet of players against one update server: bench/fleet.sh [N] starts N
# headless players (default 50) at once, each from an empty data folder,
# against one nginx on loopback that limits every connection to 128 KiB/s and
# hands a share of the resource requests (6 %) to an origin with faults
# (norhaven-devserver: half of those answers cut off half-way, half with a
# byte changed). A few players (one in ten) are killed mid-update (0.5 to 2 s
# after their update began) and started again. Figures: bytes nginx served against the ideal (N x the release), the
# time from a player's first start to its finished update (p50, p95, max),
# and how many data folders end byte-identical to the release.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/BenchReport.bash"
source "$(dirname "${BASH_SOURCE[0]}")/BenchNginx.bash"
N="${1:-50}"
BUILD="${NH_BUILD_DIR:-build}"
BIN="$(cd "$BUILD/bin" && pwd)"
WORK="$(mktemp -d)"
NGINX_PID="" ORIGIN_PID=""
cleanup() {
  for pid in $NGINX_PID $ORIGIN_PID; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
chmod 755 "$WORK"

port=$(free_port)
ROOT="$WORK/site"
RES="$ROOT/norhavn/hotfix/toupdate/android"
mkdir -p "$RES" "$WORK/app/StreamingAssets"

# The release: 40 files of 256 KiB from a seeded generator, 10 MiB.
python3 - "$RES" <<'PY'
import os, random, sys
rng = random.Random(50)
for i in range(40):
    with open(os.path.join(sys.argv[1], f"bundle{i:02d}.unity3d"), "wb") as f:
        f.write(rng.randbytes(262144))
PY
"$BIN/norhaven-pack" list "$RES" --version 2 --text v2
"$BIN/norhaven-pack" list "$WORK/app/StreamingAssets" --version 1 --text v1
printf 'a:20200711;b:s:x;c:20200711;d:2|t;e:2\n%.0s' 1 2 3 > "$ROOT/norhavn/hotfix/unity-app-force-update"
release_bytes=$(du -cb "$RES"/*.unity3d | tail -1 | cut -f1)

"$BIN/norhaven-devserver" update "$ROOT" --port 0 --truncate-rate 0.5 --corrupt-rate 0.5 --seed 1 \
  --request-log "$WORK/origin.log" > "$WORK/origin.out" 2> "$WORK/origin.err" &
ORIGIN_PID=$!
origin=""
for _ in $(seq 100); do
  origin=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/origin.out" 2>/dev/null | head -1)
  [ -n "$origin" ] && break
  sleep 0.05
done
[ -n "$origin" ] || { echo "fleet: the origin did not start" >&2; exit 1; }

bench_nginx_start "$WORK/nginx" "$port" "
  split_clients \"\${request_id}\" \$faulty { 6% 1; * 0; }
  server {
    listen 127.0.0.1:$port backlog=4096;
    root $ROOT;
    limit_rate 128k;
    location ~ \\.unity3d\$ {
      if (\$faulty) { proxy_pass http://127.0.0.1:$origin; }
    }
    location / { }
  }"
printf '{"update_server": "http://127.0.0.1:%s/", "UpdateMode": true}' "$port" > "$WORK/config.json"

# The fleet, timed per player from its first start; the killed ones are
# started again at once from the folder they left.
python3 - "$BIN/norhaven" "$WORK" "$N" "$RES" > "$WORK/fleet.out" <<'PY'
import filecmp, os, random, signal, subprocess, sys, time
player, work, n, res = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
rng = random.Random(1)
killed = set(rng.sample(range(n), max(1, n // 10)))
def start(i):
    return subprocess.Popen([player, "--app-dir", f"{work}/app", "--data-root", f"{work}/data{i}",
                             "--config", f"{work}/config.json", "--network", "wifi", "--screen", "72x128",
                             "--audio", "off", "--until", "Initialize OK!!!", "--timeout", "600",
                             "--log", f"{work}/player{i}.log"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
t0 = {}
procs = {}
for i in range(n):
    t0[i] = time.monotonic()
    procs[i] = start(i)
delay = {i: rng.uniform(0.5, 2.0) for i in killed}
kill_at = {}
done, codes, mid = {}, {}, 0
def log_of(i):
    try:
        return open(f"{work}/player{i}.log", errors="replace").read()
    except OSError:
        return ""
while len(done) < n:
    now = time.monotonic()
    for i in list(delay):
        if "LoadUpdate" in log_of(i):
            kill_at[i] = now + delay.pop(i)
    for i in list(kill_at):
        if now >= kill_at[i]:
            del kill_at[i]
            if procs[i].poll() is None:
                mid += "下载用时间" not in log_of(i)
                procs[i].send_signal(signal.SIGKILL)
                procs[i].wait()
                procs[i] = start(i)
    for i, p in procs.items():
        if i not in done and i not in kill_at and i not in delay and p.poll() is not None:
            done[i] = time.monotonic() - t0[i]
            codes[i] = p.returncode
    time.sleep(0.02)
listed = [l.split("|")[0] for l in open(f"{res}/files.txt").read().split("\n")[1:] if l]
identical = 0
for i in range(n):
    d = f"{work}/data{i}/norhaven"
    names = set()
    for root, _, files in os.walk(d):
        names |= {os.path.relpath(os.path.join(root, f), d) for f in files}
    same = codes[i] == 0 and names == set(listed) | {"files.txt", "unity-app-force-update"} and \
        all(filecmp.cmp(f"{res}/{f}", f"{d}/{f}", shallow=False) for f in listed + ["files.txt"])
    identical += same
times = sorted(done.values())
pick = lambda q: times[min(len(times) - 1, int(q * len(times)))]
print(f"{identical} {pick(0.5):.2f} {pick(0.95):.2f} {times[-1]:.2f} {len(killed)} {mid}")
PY
read -r identical p50 p95 tmax killed mid < "$WORK/fleet.out"
served=$(awk '{ s += $3 } END { print s + 0 }' "$WORK/nginx/logs/access.log")
faulty=$(grep -c . "$WORK/origin.log" 2>/dev/null || true)
mib() { python3 -c "import sys; print(f'{int(sys.argv[1]) / 1048576:.1f}')" "$1"; }
ideal=$((N * release_bytes))
echo "fleet of $N players, release $(mib "$release_bytes") MiB: served $(mib "$served") MiB (ideal $(mib "$ideal") MiB);" \
  "$faulty faulty answers; $killed killed and restarted ($mid of them mid-update); $identical of $N folders identical"
bench_row "fleet of $N: bytes served vs ideal ($N x release), 6 % faulty answers, $killed killed" \
  "$(mib "$served")" "$(mib "$ideal")" MiB "ratio <= 1.1"
bench_row "fleet of $N: data folders byte-identical to the release" "$identical" "$N" folders "ratio >= 1"
bench_row "fleet of $N: time to a finished update, p50" "$p50" - s
bench_row "fleet of $N: time to a finished update, p95" "$p95" - s
bench_row "fleet of $N: time to a finished update, max" "$tmax" - s
