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
# Each line gives requests/s, p50 and p99 latency and the errors wrk saw. Figures only: nothing here passes or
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
bench_enter_namespace "$0" "$@"
ROOT=$(pwd)
SECONDS_EACH=${1:-10}
BUILD=${ZT_BENCH_BUILD_DIR:-$ROOT/build/release}
DAEMON_CORES=${ZT_BENCH_CORES_DAEMON:-0-3}
LOAD_CORES=${ZT_BENCH_CORES_LOAD:-4-5}
SLOW_CORES=${ZT_BENCH_CORES_SLOW:-6}

bench_build web_bare_server Tovak

WORK=$(mktemp -d)
PIDS=()
trap bench_cleanup EXIT
ip addr add 127.0.0.2/8 dev lo 2>/dev/null || true
ip addr add 127.0.0.3/8 dev lo 2>/dev/null || true

# Prints "requests/s p50_ms p99_ms errors" of one wrk run.
measure() {
  taskset -c "$LOAD_CORES" wrk -t 2 -c 4 -d "${SECONDS_EACH}s" --latency "$1" > "$WORK/wrk.out" 2>&1 || true
  python3 -c '
import re, sys
text = sys.stdin.read()
def ms(label):
    m = re.search(r"\s" + str(label) + r"%\s+([0-9.]+)(us|ms|s)", text)
    return float(m.group(1)) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[m.group(2)] if m else float("nan")
rate = re.search(r"Requests/sec:\s+([0-9.]+)", text)
errors = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", text)
non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
count = sum(int(g) for g in errors.groups()) if errors else 0
count += int(non2xx.group(1)) if non2xx else 0
print(f"{float(rate.group(1)) if rate else 0:.0f} {ms(50):.2f} {ms(99):.2f} {count}")' < "$WORK/wrk.out"
}

report() {
  read -r rate p50 p99 errors < <(measure "$2")
  printf '%-72s %8s req/s  p50 %7s ms  p99 %7s ms  errors %s\n' "$1" "$rate" "$p50" "$p99" "$errors"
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
PIDS+=($!)

HTTP_PORT=$(free_port)
HTTPS_PORT=$(free_port)
ZT_DEMO_TOVAK=$BUILD/bin/Tovak ZT_DEMO_DIR=$WORK/demo ZT_DEMO_HTTP_PORT=$HTTP_PORT ZT_DEMO_HTTPS_PORT=$HTTPS_PORT \
  BACNET_IP_PORT=$(free_port) scripts/demo.sh --prepare-only > "$WORK/prepare.log" 2>&1
bench_start_daemon "$WORK/tovak.log" env BACNET_IP_PORT="$(free_port)" taskset -c "$DAEMON_CORES" "$BUILD/bin/Tovak"
bench_wait_for "http://127.0.0.1:$BARE_PORT/"
bench_wait_for "http://127.0.0.1:$HTTP_PORT/index.html"

echo "web-slow-clients: ${SECONDS_EACH} s per measurement, wrk with 2 threads and 4 connections"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
report "load generator ceiling (bare server)" "http://127.0.0.1:$BARE_PORT/"
report "quiet, HTTP /index.html" "http://127.0.0.1:$HTTP_PORT/index.html"
report "quiet, HTTPS /index.html" "https://127.0.0.1:$HTTPS_PORT/index.html"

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
report "200 slow connections from 127.0.0.2, HTTP /index.html" "http://127.0.0.1:$HTTP_PORT/index.html"
report "200 slow connections from 127.0.0.2, HTTPS /index.html" "https://127.0.0.1:$HTTPS_PORT/index.html"
pkill -P "$SLOW" 2>/dev/null || true
kill "$SLOW" 2>/dev/null || true
echo "slow clients: $(grep -c '^opened' "$WORK/slow.log") rounds of 200 opened, $(grep -c '^closed' "$WORK/slow.log") ended by the daemon"

ATTACKERS=()
run_attack() {
  local name=$1
  shift
  while [ $# -gt 0 ]; do attack "$1" "$2" "$3" "$4"; shift 4; done
  sleep 3
  report "$name, HTTP /index.html" "http://127.0.0.1:$HTTP_PORT/index.html"
  report "$name, HTTPS /index.html" "https://127.0.0.1:$HTTPS_PORT/index.html"
  stop_attacks
  sleep 2
}
run_attack "100 slow heads from .2, 100 stopped handshakes from .3" \
  head "$HTTP_PORT" 127.0.0.2 100 handshake "$HTTPS_PORT" 127.0.0.3 100
run_attack "25 slow bodies from each of .2 and .3" body "$HTTP_PORT" 127.0.0.2 25 body "$HTTP_PORT" 127.0.0.3 25
run_attack "20 slow readers of 2000 answers from each of .2 and .3" \
  read "$HTTP_PORT" 127.0.0.2 20 read "$HTTP_PORT" 127.0.0.3 20
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
