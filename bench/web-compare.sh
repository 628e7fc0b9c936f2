#!/usr/bin/env bash
# HTTP load with wrk on the daemon's web front door beside a bare Poco HTTP server of ours
# (bench/web_bare_server.cpp, the same thread pool and server parameters, a fixed body), in the same run:
#   (a) the bare server answering a fixed body;
#   (b) Tovak on the demo configuration (scripts/demo.sh --prepare-only, on a demo home of its own) with its
#       access log stored: a static file of the web root,
#       GET /bacnetws/.info, the cheapest area of the method frame that keeps the connection (open to
#       every client; its reader still answers "not implemented", counted as non-2xx), and
#       GET /.well-known/ashrae, which closes every connection and so measures connection setup as well;
#   (c) each daemon rate as a share of the bare server's at the same connection count, and p99 latencies.
# wrk runs at 4 and 32 connections. Every server listens on a free loopback port. Figures only: nothing here
# passes or fails on a time.
#
# Log levels (min_priority of every log system), one daemon after the other on the same demo home:
#   7  debug: the access log on at its own level. Its entries (definitions 3001, 3003, 3005 to 3008) have
#      the debug priority, so this is the lowest level that keeps them, and the figure the target is about.
#   8  trace: every entry of every log system kept as well, the earlier figure of this script.
#   6  the shipped level, access log off (only with ZT_BENCH_LOG_LEVELS="7 8 6").
# ZT_BENCH_ACCESS_LOG=0 measures the shipped level alone.
#
#   bench/web-compare.sh [SECONDS [ROUNDS]]   SECONDS per measurement (5), ROUNDS rounds (3)
#
# The rounds interleave: each measures the bare server and then every daemon path; a figure is the median of
# its rounds and a share the median of the rounds' shares, so that a machine that changes speed during the run
# (other guests of a virtual machine, say) moves both sides alike.
#
# The servers run on the cores of ZT_BENCH_CORES_SERVER (0-3), wrk on those of ZT_BENCH_CORES_LOAD (4-5), so that
# the machine's other work moves both sides alike; the load average is printed before and after.
#
# ZT_BENCH_BUILD_DIR (default build/release) is configured as a Release build with the benchmarks and built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench-common.sh
. bench/bench-common.sh
ROOT=$(pwd)
SECONDS_EACH=${1:-5}
ROUNDS=${2:-3}
BUILD=${ZT_BENCH_BUILD_DIR:-$ROOT/build/release}
SERVER_CORES=${ZT_BENCH_CORES_SERVER:-0-3}
LOAD_CORES=${ZT_BENCH_CORES_LOAD:-4-5}

bench_build web_bare_server Tovak

bench_scratch

# Prints "requests/s p99_ms non-2xx cpu_us_per_request" of one wrk run against the server of process $3:
# the CPU time per request tells the two servers apart even when other work on the machine moves the rates.
measure() {
  local before after
  before=$(bench_cpu_ticks "$3")
  taskset -c "$LOAD_CORES" wrk -t 2 -c "$1" -d "${SECONDS_EACH}s" --latency "$2" > "$WORK/wrk.out"
  after=$(bench_cpu_ticks "$3")
  CPU_TICKS=$((after - before)) TICKS_PER_SECOND=$(getconf CLK_TCK) python3 -c '
import re, sys
text = sys.stdin.read()
rate = float(re.search(r"Requests/sec:\s+([0-9.]+)", text).group(1))
p99 = re.search(r"\s99%\s+([0-9.]+)(us|ms|s)", text)
scale = {"us": 0.001, "ms": 1.0, "s": 1000.0}[p99.group(2)]
errors = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
requests = int(re.search(r"(\d+) requests in", text).group(1))
import os
cpu = int(os.environ["CPU_TICKS"]) / int(os.environ["TICKS_PER_SECOND"]) * 1e6 / max(requests, 1)
print(f"{rate:.0f} {float(p99.group(1)) * scale:.2f} {errors.group(1) if errors else 0} {cpu:.0f}")' < "$WORK/wrk.out"
}

BARE_PORT=$(free_port)
taskset -c "$SERVER_CORES" "$BUILD/bin/web_bare_server" --port "$BARE_PORT" > "$WORK/bare.log" 2>&1 &
PIDS+=($!)

HTTP_PORT=$(free_port)
HTTPS_PORT=$(free_port)
ZT_DEMO_TOVAK=$BUILD/bin/Tovak ZT_DEMO_DIR=$WORK/demo ZT_DEMO_HTTP_PORT=$HTTP_PORT ZT_DEMO_HTTPS_PORT=$HTTPS_PORT \
  BACNET_IP_PORT=$(free_port) scripts/demo.sh --prepare-only > "$WORK/prepare.log" 2>&1 \
  || { echo "web-compare: preparing the demo home failed:" >&2; cat "$WORK/prepare.log" "$WORK/demo/prepare.log" >&2; exit 1; }
if [ "${ZT_BENCH_ACCESS_LOG:-1}" = 1 ]; then LEVELS=${ZT_BENCH_LOG_LEVELS:-7 8}; else LEVELS=6; fi

bench_wait_for "http://127.0.0.1:$BARE_PORT/"
echo "web-compare: ${SECONDS_EACH} s per measurement, medians of $ROUNDS rounds, wrk with 2 threads on cores $LOAD_CORES,"
echo "servers on cores $SERVER_CORES; load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for level in $LEVELS; do
  sqlite3 "$WORK/demo/db/Tovak.db" "UPDATE lg_log_system SET min_priority=$level; DELETE FROM lg_log"
  bench_start_daemon "$WORK/tovak.log" env BACNET_IP_PORT="$(free_port)" taskset -c "$SERVER_CORES" "$BUILD/bin/Tovak"
  TOVAK=$!
  bench_wait_for "http://127.0.0.1:$HTTP_PORT/index.html"
  echo "log level $level:"
  for connections in 4 32; do
    # ROUNDS rounds, each measuring the bare server and then every daemon path, so that a change of the
    # machine's speed during the run reaches both sides; each figure is the median of its rounds, and
    # each share that of the per-round shares.
    : > "$WORK/rounds"
    for round in $(seq "$ROUNDS"); do
      read -r bare_rate bare_p99 _ bare_cpu < <(measure "$connections" "http://127.0.0.1:$BARE_PORT/" "${PIDS[0]}")
      echo "bare / $bare_rate $bare_p99 0 $bare_cpu $bare_rate" >> "$WORK/rounds"
      for path in /index.html /bacnetws/.info /.well-known/ashrae; do
        read -r rate p99 errors cpu < <(measure "$connections" "http://127.0.0.1:$HTTP_PORT$path" "$TOVAK")
        echo "tovak $path $rate $p99 $errors $cpu $bare_rate" >> "$WORK/rounds"
      done
    done
    CONNECTIONS=$connections python3 -c '
import os, statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
def median(values):
    return statistics.median(values)
connections = os.environ["CONNECTIONS"]
bare = [r for r in rows if r[0] == "bare"]
print(f"bare server, {connections} connections: {median([float(r[2]) for r in bare]):.0f} requests/s, "
      f"p99 {median([float(r[3]) for r in bare]):.2f} ms, CPU {median([float(r[5]) for r in bare]):.0f} us/request")
for path in ["/index.html", "/bacnetws/.info", "/.well-known/ashrae"]:
    own = [r for r in rows if r[0] == "tovak" and r[1] == path]
    shares = [100.0 * float(r[2]) / float(r[6]) for r in own]
    each = ", ".join("%.0f" % share for share in shares)
    print(f"Tovak {path}, {connections} connections: {median([float(r[2]) for r in own]):.0f} requests/s "
          f"({median(shares):.0f} % of the bare server; rounds {each}), "
          f"p99 {median([float(r[3]) for r in own]):.2f} ms, non-2xx {sum(int(r[4]) for r in own)}, "
          f"CPU {median([float(r[5]) for r in own]):.0f} us/request")' "$WORK/rounds"
  done
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$TOVAK/status" 2>/dev/null || echo "?")
  echo "Tovak resident memory after the load: $rss kB"
  # The daemon writes what its log queue holds before it ends.
  kill -TERM "$TOVAK" 2>/dev/null || true
  wait "$TOVAK" 2>/dev/null || true
  # The rotation keeps max_logs entries, so the count of drops comes from the console echo of the log.
  dropped=$(awk '/LOG_ENTRIES_DROPPED\(107\)/ {n += $3} END {print n + 0}' "$WORK/tovak.log")
  echo "log entries dropped by the full log queue (as the log counts them): $dropped"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
