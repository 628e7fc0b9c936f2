#!/usr/bin/env bash
# A BACnet property read through the daemon's .bacnet tree, measured beside what it is made of, in the same run:
#   (a) HTTP load with wrk at 16 connections: the bare Poco HTTP server of bench/web_bare_server.cpp (the same
#       thread pool and server parameters, a fixed body) and Tovak on the demo configuration answering
#       GET /bacnetws/.bacnet/.local/.this/analog-value,1/present-value?alt=json with a bearer token: the own
#       device's value, read from the BACnet server without the network; the daemon's rate as a share of the
#       bare server's, and the p99 latencies;
#       the same daemon's static file /index.html beside it, and the processor time (user and system) that each
#       server spends per request;
#   (b) the latency a remote property GET adds: the same present value of a remote device (the @bacnet-js/client
#       device of tests/peers/bacnet-js-tree-device.js on 127.0.0.2) read once at a time by the raw UDP client
#       bench/bacnet_rp_load.cpp, and read once at a time through the daemon with wrk at one connection; the
#       difference of the medians is what the web service and the daemon's client add to a bare read.
# With ZT_BENCH_BEFORE_DIR set to another Release build directory with the same targets built (the code before a
# change), its daemon runs beside this one on a demo home of its own and its own value and static file are measured
# in the same rounds, as "before" (not its remote reads: the remote device answers on this daemon's port).
# Everything runs in a private network namespace of its own (unshare -n) on its loopback, and is measured in
# turn, round after round; the medians of the rounds are reported. Figures only: nothing passes or fails on a time.
#
#   bench/web-property-compare.sh [SECONDS [ROUNDS]]   SECONDS per measurement (3), ROUNDS of all of them (3)
#
# ZT_BENCH_BUILD_DIR (default build/release) is configured as a Release build with the benchmarks and built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench-common.sh
. bench/bench-common.sh
bench_begin "$0" "$@"
SECONDS_EACH=${1:-3}
ROUNDS=${2:-3}
BACNET_PORT=47808
HTTP_PORT=8080
HTTPS_PORT=8443
PASSWORD=bench-password
PEER_DEVICE=1234
OWN_PATH="/bacnetws/.bacnet/.local/.this/analog-value,1/present-value?alt=json"
PEER_PATH="/bacnetws/.bacnet/.local/$PEER_DEVICE/analog-value,1/present-value?alt=json"

bench_build web_bare_server bacnet_rp_load Tovak
bench_install_peers

bench_scratch

BARE_PORT=8081
"$BUILD/bin/web_bare_server" --port "$BARE_PORT" > "$WORK/bare.log" 2>&1 &
PIDS+=($!)

bench_start_tree_peer

bench_link_daemon
bench_prepare_demo "$TOVAK"
bench_open_reads
bench_start_daemon "$WORK/tovak.log" env BACNET_IFACE=lo BACNET_IP_PORT="$BACNET_PORT" "$TOVAK"
DAEMON_PID=$!

if [ -n "$BEFORE" ]; then
  # The same preparation on a home of its own, on ports of its own.
  BEFORE_HTTP_PORT=8090
  (
    WORK=$WORK/before
    mkdir -p "$WORK"
    HTTP_PORT=$BEFORE_HTTP_PORT HTTPS_PORT=8453
    ln -s "$BEFORE/bin/Tovak" "$WORK/Tovak-bench-before-$$"
    bench_prepare_demo "$WORK/Tovak-bench-before-$$"
    bench_open_reads
  )
  (
    # shellcheck source=/dev/null
    . "$WORK/before/demo/env.sh"
    exec env BACNET_IFACE=lo BACNET_IP_PORT=$((BACNET_PORT + 1)) "$WORK/before/Tovak-bench-before-$$"
  ) > "$WORK/tovak-before.log" 2>&1 &
  BEFORE_PID=$!
  PIDS+=("$BEFORE_PID")
  bench_wait_for "http://127.0.0.1:$BEFORE_HTTP_PORT/index.html"
fi

bench_wait_for "http://127.0.0.1:$BARE_PORT/"
bench_wait_for "http://127.0.0.1:$HTTP_PORT/index.html"
for path in "$OWN_PATH" "$PEER_PATH"; do
  answer=$(curl -s -H "$AUTH" "http://127.0.0.1:$HTTP_PORT$path")
  echo "web-property-compare: $path answers $answer"
done
echo "web-property-compare: load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

for round in $(seq "$ROUNDS"); do
  echo "$round bare $(bench_wrk_figures 2 16 "http://127.0.0.1:$BARE_PORT/" "${PIDS[0]}")" >> "$WORK/figures"
  echo "$round own $(bench_wrk_figures 2 16 "http://127.0.0.1:$HTTP_PORT$OWN_PATH" "$DAEMON_PID")" >> "$WORK/figures"
  echo "$round static $(bench_wrk_figures 2 16 "http://127.0.0.1:$HTTP_PORT/index.html" "$DAEMON_PID")" >> "$WORK/figures"
  if [ -n "$BEFORE" ]; then
    echo "$round own-before $(bench_wrk_figures 2 16 "http://127.0.0.1:$BEFORE_HTTP_PORT$OWN_PATH" "$BEFORE_PID")" \
      >> "$WORK/figures"
    echo "$round static-before $(bench_wrk_figures 2 16 "http://127.0.0.1:$BEFORE_HTTP_PORT/index.html" "$BEFORE_PID")" \
      >> "$WORK/figures"
  fi
  echo "$round remote-web $(bench_wrk_figures 1 1 "http://127.0.0.1:$HTTP_PORT$PEER_PATH")" >> "$WORK/figures"
  echo "$round remote-bare $("$BUILD/bin/bacnet_rp_load" --host 127.0.0.2 --port "$BACNET_PORT" --in-flight 1 \
    --seconds "$SECONDS_EACH" --object-type 2 --instance 1 --property 85 --json)" >> "$WORK/figures"
done

python3 - "$WORK/figures" "$ROUNDS" "$SECONDS_EACH" <<'PYEOF'
import json, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    _, what, figures = line.split(" ", 2)
    runs.setdefault(what, []).append(json.loads(figures))
def median(what, field):
    return statistics.median(run[field] for run in runs[what])
print("web-property-compare: median of %s rounds of %s s each" % (sys.argv[2], sys.argv[3]))
print("bare Poco server, 16 connections: %.0f requests/s, p99 %.2f ms, CPU %.1f us/request"
      % (median("bare", "rate"), median("bare", "p99_ms"), median("bare", "cpu_us")))
labels = [("own", "own present value (JSON)"), ("static", "static file /index.html"),
          ("own-before", "own present value (JSON), before"), ("static-before", "static file /index.html, before")]
for what, label in labels:
    if what not in runs:
        continue
    shares = [100.0 * run["rate"] / bare["rate"] for bare, run in zip(runs["bare"], runs[what]) if bare["rate"]]
    print("%s, 16 connections: %.0f requests/s (%.0f %% of the bare server), p99 %.2f ms, non-2xx %d, CPU %.1f us/request"
          % (label, median(what, "rate"), statistics.median(shares), median(what, "p99_ms"),
             sum(run["non_2xx"] for run in runs[what]), median(what, "cpu_us")))
def ratio(over, under, field):
    return statistics.median(a[field] / b[field] for a, b in zip(runs[over], runs[under]) if b[field])
print("own value against the static file: CPU per request %.2f x, rate %.2f x" % (ratio("own", "static", "cpu_us"),
      ratio("own", "static", "rate")))
if "own-before" in runs:
    print("own value now against before: CPU per request %.2f x, rate %.2f x" % (ratio("own", "own-before", "cpu_us"),
          ratio("own", "own-before", "rate")))
web_p50, bare_p50 = median("remote-web", "p50_ms"), median("remote-bare", "p50_ms")
print("remote present value through the daemon, 1 connection: p50 %.3f ms, p99 %.3f ms, non-2xx %d"
      % (web_p50, median("remote-web", "p99_ms"), sum(run["non_2xx"] for run in runs["remote-web"])))
print("the same read by a bare client, 1 in flight: p50 %.3f ms, p99 %.3f ms"
      % (bare_p50, median("remote-bare", "p99_ms")))
print("added by the web service and the daemon's client: %.3f ms at the median" % (web_p50 - bare_p50))
PYEOF
echo "web-property-compare: load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
