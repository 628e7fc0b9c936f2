#!/usr/bin/env bash
# The daemon's web front door while one address holds 200 slow connections, beside the quiet run:
#   (a) the load generator's own ceiling: wrk against the bare Poco server (bench/web_bare_server.cpp);
#   (b) quiet: wrk from 127.0.0.1 on the daemon's HTTP and HTTPS ports (a static file of the demo's web root);
#   (c) the same while 127.0.0.2 holds 100 plain connections that send a request head one octet every two
#       seconds and 100 TLS connections that never start their handshake (tests/web/support/front-door.py),
#       opened afresh whenever the daemon ends them;
#   (d) each of three attacks from two addresses at once, 127.0.0.2 and 127.0.0.3, while wrk at 127.0.0.1 asks on
#       both ports: slow heads (HTTP) beside TLS handshakes that stop after their first flight (HTTPS); bodies of
#       token requests sent one octet every five seconds; 2000 pipelined requests whose answers are read 1 KB every
#       four seconds. Every attacking connection is opened again once the daemon ends it.
# Each line gives requests/s, p50 and p99 latency, the errors wrk saw and the server's CPU time per request. Figures only: nothing here passes or
# fails on a time. Runs in a network namespace of its own; the daemon, wrk and the slow clients are pinned to
# cores of their own (taskset), and the machine's load average is printed before and after.
#
#   bench/web-slow-clients.sh [SECONDS]   SECONDS per measurement (10)
#
# ZT_BENCH_BUILD_DIR (default build/release) is configured as a Release build with the benchmarks and built.
# ZT_BENCH_CORES_DAEMON, ZT_BENCH_CORES_LOAD, ZT_BENCH_CORES_SLOW pick the cores (0-3, 4-5, 6).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench-common.sh
. bench/bench-common.sh
bench_begin "$0" "$@"
SECONDS_EACH=${1:-10}
DAEMON_CORES=${ZT_BENCH_CORES_DAEMON:-0-3}
LOAD_CORES=${ZT_BENCH_CORES_LOAD:-4-5}
SLOW_CORES=${ZT_BENCH_CORES_SLOW:-6}

bench_build web_bare_server Tovak

bench_scratch
ip addr add 127.0.0.2/8 dev lo 2>/dev/null || true
ip addr add 127.0.0.3/8 dev lo 2>/dev/null || true

# Prints "requests/s p50_ms p99_ms errors cpu_us" of one wrk run on the URL $1 against the server of process $2:
# errors are wrk's socket errors and non-2xx answers, cpu_us the server's CPU time (user and system) per request
# that wrk had answered, which under an attack includes what the attackers' connections cost it.
measure() {
  local before after
  before=$(bench_cpu_ticks "$2")
  taskset -c "$LOAD_CORES" wrk -t 2 -c 4 -d "${SECONDS_EACH}s" --latency "$1" > "$WORK/wrk.out" 2>&1 || true
  after=$(bench_cpu_ticks "$2")
  python3 bench/wrk_figures.py < "$WORK/wrk.out" | CPU_TICKS=$((after - before)) python3 -c '
import json, math, os, sys
f = json.load(sys.stdin)
ms = lambda value: math.nan if value is None else value
cpu_us = int(os.environ["CPU_TICKS"]) / os.sysconf("SC_CLK_TCK") * 1e6 / max(f["requests"], 1)
errors = f["non_2xx"] + f["socket_errors"]
print("%.0f %.2f %.2f %d %.1f" % (f["rate"], ms(f["p50_ms"]), ms(f["p99_ms"]), errors, cpu_us))'
}

# report LABEL URL PID: one line of figures of measure().
report() {
  read -r rate p50 p99 errors cpu < <(measure "$2" "$3")
  printf '%-72s %8s req/s  p50 %7s ms  p99 %7s ms  errors %s  cpu %6s us/req\n' "$1" "$rate" "$p50" "$p99" \
    "$errors" "$cpu"
}

# Runs front-door.py attack KIND PORT SOURCE COUNT for the measurements, in the background; its pid joins PIDS.
attack() {
  taskset -c "$SLOW_CORES" python3 tests/web/support/front-door.py attack "$1" "$2" "$3" "$4" 100000 \
    >> "$WORK/attack-$1-$3.log" 2>&1 &
  PIDS+=($!)
  ATTACKERS+=($!)
}

stop_attacks() {
  for pid in "${ATTACKERS[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  ATTACKERS=()
}

BARE_PORT=$(free_port)
taskset -c "$DAEMON_CORES" "$BUILD/bin/web_bare_server" --port "$BARE_PORT" > "$WORK/bare.log" 2>&1 &
BARE_PID=$!
PIDS+=($BARE_PID)

HTTP_PORT=$(free_port)
HTTPS_PORT=$(free_port)
ZT_DEMO_TOVAK=$BUILD/bin/Tovak ZT_DEMO_DIR=$WORK/demo ZT_DEMO_HTTP_PORT=$HTTP_PORT ZT_DEMO_HTTPS_PORT=$HTTPS_PORT \
  BACNET_IP_PORT=$(free_port) scripts/demo.sh --prepare-only > "$WORK/prepare.log" 2>&1
bench_start_daemon "$WORK/tovak.log" env BACNET_IP_PORT="$(free_port)" taskset -c "$DAEMON_CORES" "$BUILD/bin/Tovak"
DAEMON_PID=$!
bench_wait_for "http://127.0.0.1:$BARE_PORT/"
bench_wait_for "http://127.0.0.1:$HTTP_PORT/index.html"

echo "web-slow-clients: ${SECONDS_EACH} s per measurement, wrk with 2 threads and 4 connections"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
report "load generator ceiling (bare server)" "http://127.0.0.1:$BARE_PORT/" "$BARE_PID"
report "quiet, HTTP /index.html" "http://127.0.0.1:$HTTP_PORT/index.html" "$DAEMON_PID"
report "quiet, HTTPS /index.html" "https://127.0.0.1:$HTTPS_PORT/index.html" "$DAEMON_PID"

# The slow connections are opened again whenever the daemon has ended them all, for as long as the measurements run.
(
  while :; do
    taskset -c "$SLOW_CORES" python3 tests/web/support/front-door.py slow "$HTTP_PORT" "$HTTPS_PORT" 127.0.0.2 100 60 \
      >> "$WORK/slow.log" 2>&1 || sleep 1
  done
) &
SLOW=$!
PIDS+=($SLOW)
sleep 3
report "200 slow connections from 127.0.0.2, HTTP /index.html" "http://127.0.0.1:$HTTP_PORT/index.html" "$DAEMON_PID"
report "200 slow connections from 127.0.0.2, HTTPS /index.html" "https://127.0.0.1:$HTTPS_PORT/index.html" "$DAEMON_PID"
pkill -P "$SLOW" 2>/dev/null || true
kill "$SLOW" 2>/dev/null || true
echo "slow clients: $(grep -c '^opened' "$WORK/slow.log") rounds of 200 opened, $(grep -c '^closed' "$WORK/slow.log") ended by the daemon"

ATTACKERS=()
run_attack() {
  local name=$1
  shift
  while [ $# -gt 0 ]; do attack "$1" "$2" "$3" "$4"; shift 4; done
  sleep 3
  report "$name, HTTP /index.html" "http://127.0.0.1:$HTTP_PORT/index.html" "$DAEMON_PID"
  report "$name, HTTPS /index.html" "https://127.0.0.1:$HTTPS_PORT/index.html" "$DAEMON_PID"
  stop_attacks
  sleep 2
}
run_attack "100 slow heads from .2, 100 stopped handshakes from .3" \
  head "$HTTP_PORT" 127.0.0.2 100 handshake "$HTTPS_PORT" 127.0.0.3 100
run_attack "25 slow bodies from each of .2 and .3" body "$HTTP_PORT" 127.0.0.2 25 body "$HTTP_PORT" 127.0.0.3 25
run_attack "20 slow readers of 2000 answers from each of .2 and .3" \
  read "$HTTP_PORT" 127.0.0.2 20 read "$HTTP_PORT" 127.0.0.3 20
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
