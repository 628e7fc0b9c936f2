#!/usr/bin/env bash
# Each request's own time on the daemon's web front door beside the bare Poco HTTP server (bench/web_bare_server.cpp),
# in the same run, with the raw-latency client bench/web_latency_client.cpp: keep-alive connections that send their
# next GET the moment the last answer is whole, every request timed from its send to its answer's last octet, with
# no correction for the requests that a stall kept from being sent (unlike wrk's). A stall of the server shows as
# the long requests that waited through it: the p99.9, the maximum and the count of requests over 100 ms tell it.
#
#   bench/web-latency-compare.sh [SECONDS [ROUNDS]]   SECONDS per measurement (4), ROUNDS rounds (3)
#
# At 4, 16 and 32 connections each round measures the bare server and then Tovak (GET /index.html on the demo
# configuration, its shipped log levels); each line gives p50, p99, p99.9 and the maximum in ms, the requests
# over 100 ms, the rate and the server's CPU time per request, and the load average is printed beside them. The
# servers run on the cores of ZT_BENCH_CORES_SERVER (0-3), the client on ZT_BENCH_CORES_LOAD (4). Figures only:
# nothing here passes or fails on a time.
#
# ZT_BENCH_BUILD_DIR (default build/release) is configured as a Release build with the benchmarks and built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench-common.sh
. bench/bench-common.sh
ROOT=$(pwd)
SECONDS_EACH=${1:-4}
ROUNDS=${2:-3}
BUILD=${ZT_BENCH_BUILD_DIR:-$ROOT/build/release}
SERVER_CORES=${ZT_BENCH_CORES_SERVER:-0-3}
LOAD_CORES=${ZT_BENCH_CORES_LOAD:-4}

bench_build web_bare_server web_latency_client Tovak

bench_scratch

# Prints the client's figures of one run against port $2 of process $3 at $1 connections on path $4, then the
# server's CPU time per request in us.
measure() {
  local before after figures
  before=$(bench_cpu_ticks "$3")
  figures=$(taskset -c "$LOAD_CORES" "$BUILD/bin/web_latency_client" --port "$2" --path "$4" --connections "$1" \
    --seconds "$SECONDS_EACH")
  after=$(bench_cpu_ticks "$3")
  echo "$figures cpu_us $(python3 -c "import sys; t, n = int(sys.argv[1]), int(sys.argv[2]);
print(round(t / $(getconf CLK_TCK) * 1e6 / max(n, 1)))" $((after - before)) "$(echo "$figures" | cut -d' ' -f2)")"
}

BARE_PORT=$(free_port)
taskset -c "$SERVER_CORES" "$BUILD/bin/web_bare_server" --port "$BARE_PORT" > "$WORK/bare.log" 2>&1 &
PIDS+=($!)
BARE=$!

HTTP_PORT=$(free_port)
HTTPS_PORT=$(free_port)
ZT_DEMO_TOVAK=$BUILD/bin/Tovak ZT_DEMO_DIR=$WORK/demo ZT_DEMO_HTTP_PORT=$HTTP_PORT ZT_DEMO_HTTPS_PORT=$HTTPS_PORT \
  BACNET_IP_PORT=$(free_port) scripts/demo.sh --prepare-only > "$WORK/prepare.log" 2>&1 \
  || { echo "web-latency-compare: preparing the demo home failed:" >&2; cat "$WORK/prepare.log" >&2; exit 1; }
bench_start_daemon "$WORK/tovak.log" env BACNET_IP_PORT="$(free_port)" taskset -c "$SERVER_CORES" "$BUILD/bin/Tovak"
TOVAK=$!
bench_wait_for "http://127.0.0.1:$BARE_PORT/"
bench_wait_for "http://127.0.0.1:$HTTP_PORT/index.html"

echo "web-latency-compare: ${SECONDS_EACH} s per measurement, $ROUNDS rounds, client on core $LOAD_CORES,"
echo "servers on cores $SERVER_CORES; load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for connections in 4 16 32; do
  for round in $(seq "$ROUNDS"); do
    for server in bare tovak; do
      if [ $server = bare ]; then
        figures=$(measure "$connections" "$BARE_PORT" "$BARE" /)
      else
        figures=$(measure "$connections" "$HTTP_PORT" "$TOVAK" /index.html)
      fi
      # requests N errors E p50 MS p99 MS p99.9 MS max MS over100 K cpu_us C
      read -r _ requests _ errors _ p50 _ p99 _ p999 _ max _ over _ cpu <<< "$figures"
      printf '%-5s %2d connections, round %d: p50 %7.3f  p99 %7.3f  p99.9 %8.3f  max %8.3f ms  over 100 ms %3d  %6.0f requests/s  errors %d  CPU %3d us/request  load %s\n' \
        "$server" "$connections" "$round" "$p50" "$p99" "$p999" "$max" "$over" \
        "$(python3 -c "print($requests / $SECONDS_EACH)")" "$errors" "$cpu" "$(cut -d' ' -f1 /proc/loadavg)"
    done
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
