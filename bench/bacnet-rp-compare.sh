#!/usr/bin/env bash
# ReadProperty load on the bare BACnet stack and on the daemon, measured by the same raw UDP load generator
# (bench/bacnet_rp_load.cpp) at 1 and 16 requests in flight:
#   (0) the generator's own ceiling: its rate against bacnet_rp_load --echo, a responder that only sends back a
#       canned answer, and that rate as a multiple of the daemon's at 16 in flight (it must be well above the
#       servers' rates, or the figures below measure the generator); also the generator's processor time per
#       request while it loads the daemon at 16. The ceiling is taken at 64 in flight: with 16 the pair's rate
#       is bound by the two wake-ups per window of requests (generator and responder wait for each other),
#       not by the generator's work, and a loaded machine stretches those first;
#   (a) bench_bacnet_rp --serve: the stack with the test device table, its commandable Analog Value 1; and
#       bench_bacnet_rp --serve-classic: the same on the classic stack loop (a select before every datagram, one
#       recvfrom per datagram, one sendto per answer), as a BACnet/IP demo server of a stack runs;
#   (b) Tovak on the demo configuration (scripts/demo.sh --prepare-only, on a demo home of its own), its
#       commandable Analog Value 1 (the setpoint of db/demo.sql), with its resident memory from /proc;
#   (c) the rate of the daemon as a share of the bare stack's and of the classic loop's at each load, and at 16
#       in flight as a share of
#       two canned-answer responders' at 16: the one above, and bacnet_rp_load --echo-each, which sends each
#       answer by itself (a server that does nothing but answer, one datagram per send).
# With ZT_BENCH_BEFORE_DIR set to another Release build directory with the same targets built (the code before
# a change; its bin and lib copied elsewhere will do), its bare stack and daemon run beside these and are measured
# in the same rounds, as "before".
# All three run side by side in one private network namespace of its own (unshare -n), on free UDP ports of its
# loopback, and are measured in turn, round after round: a machine whose load changes while the script runs
# moves the figures of one round alike. The medians of the rounds are reported, and the shares as the median
# of each round's share. Figures only: nothing here passes or fails on a time.
#
#   bench/bacnet-rp-compare.sh [SECONDS [ROUNDS]]   SECONDS per measurement (2), ROUNDS of all of them (5)
#
# ZT_BENCH_BUILD_DIR (default build/release) is configured as a Release build with the benchmarks and built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench-common.sh
. bench/bench-common.sh
bench_begin "$0" "$@"
SECONDS_EACH=${1:-2}
ROUNDS=${2:-5}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_BUILD_BENCH=ON -DZT_BUILD_TESTS=OFF > /dev/null
cmake --build "$BUILD" --target bacnet_rp_load bench_bacnet_rp Tovak -j "${ZT_JOBS:-3}" > /dev/null
LOAD=$BUILD/bin/bacnet_rp_load

bench_scratch

# (0) The canned-answer responder.
ECHO_PORT=$(bench_free_udp_port)
"$LOAD" --echo "$ECHO_PORT" > "$WORK/echo.log" 2>&1 &
ECHO_PID=$!
PIDS+=($!)
bench_wait_for_rp "$ECHO_PORT" "$!" || { echo "bench: the canned-answer responder does not answer"; exit 1; }
EACH_PORT=$(bench_free_udp_port)
"$LOAD" --echo-each "$EACH_PORT" > "$WORK/echo-each.log" 2>&1 &
EACH_PID=$!
PIDS+=($!)
bench_wait_for_rp "$EACH_PORT" "$!" || { echo "bench: the one-by-one responder does not answer"; exit 1; }

# (a) The bare stack.
BARE_PORT=$(bench_free_udp_port)
"$BUILD/bin/bench_bacnet_rp" --serve "$BARE_PORT" > "$WORK/bare.log" 2>&1 &
BARE_PID=$!
PIDS+=($!)
bench_wait_for_rp "$BARE_PORT" "$!" || { echo "bench: the bare-stack server does not answer"; exit 1; }
CLASSIC_PORT=$(bench_free_udp_port)
"$BUILD/bin/bench_bacnet_rp" --serve-classic "$CLASSIC_PORT" > "$WORK/classic.log" 2>&1 &
CLASSIC_PID=$!
PIDS+=($!)
bench_wait_for_rp "$CLASSIC_PORT" "$!" || { echo "bench: the classic-loop server does not answer"; exit 1; }
if [ -n "$BEFORE" ]; then
  BARE_BEFORE_PORT=$(bench_free_udp_port)
  LD_LIBRARY_PATH=$BEFORE/lib "$BEFORE/bin/bench_bacnet_rp" --serve "$BARE_BEFORE_PORT" > "$WORK/bare-before.log" 2>&1 &
  BARE_BEFORE_PID=$!
  PIDS+=($!)
  bench_wait_for_rp "$BARE_BEFORE_PORT" "$!" || { echo "bench: the bare-stack server before does not answer"; exit 1; }
fi

# (b) The daemon on the demo configuration.
if [ -n "$BEFORE" ]; then
  bench_start_rp_daemon "$BEFORE" before
  DAEMON_BEFORE_PORT=$DAEMON_PORT
  DAEMON_BEFORE_PID=$DAEMON_PID
fi
bench_start_rp_daemon "$BUILD" now

# One line of JSON figures per measurement, tagged with what was measured.
# Every other round measures the daemon first, so that neither server always follows the same one.
servers=("bare $BARE_PORT $BARE_PID" "classic $CLASSIC_PORT $CLASSIC_PID" "daemon $DAEMON_PORT $DAEMON_PID")
if [ -n "$BEFORE" ]; then
  servers+=("bare-before $BARE_BEFORE_PORT $BARE_BEFORE_PID" "daemon-before $DAEMON_BEFORE_PORT $DAEMON_BEFORE_PID")
fi
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq "$ROUNDS"); do
  # Every other round measures the servers in the reverse order.
  ordered=("${servers[@]}")
  if [ $((round % 2)) = 0 ]; then
    ordered=()
    for ((i = ${#servers[@]} - 1; i >= 0; i--)); do ordered+=("${servers[$i]}"); done
  fi
  targets=()
  for inFlight in 1 16; do
    for server in "${ordered[@]}"; do targets+=("$server $inFlight"); done
  done
  for target in "ceiling $ECHO_PORT $ECHO_PID 64" "canned $ECHO_PORT $ECHO_PID 16" "canned-each $EACH_PORT $EACH_PID 16" "${targets[@]}"; do
    read -r what port pid inFlight <<< "$target"
    before=$(bench_cpu_ticks "$pid")
    figures=$("$LOAD" --port "$port" --in-flight "$inFlight" --seconds "$SECONDS_EACH" --timeout-ms 1000 --retries 2 --json)
    # The server's processor time (user and system, all its threads) over the measurement, in clock ticks.
    echo "$round $what $(( $(bench_cpu_ticks "$pid") - before )) $figures" >> "$WORK/figures"
  done
done
RSS=$(awk '/^VmRSS/ {print $2 " " $3}' "/proc/$DAEMON_PID/status")
HWM=$(awk '/^VmHWM/ {print $2 " " $3}' "/proc/$DAEMON_PID/status")

python3 - "$WORK/figures" "$ROUNDS" "$SECONDS_EACH" "$(getconf CLK_TCK)" <<'PYEOF'
import json, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    _, what, ticks, figures = line.split(" ", 3)
    figures = json.loads(figures)
    finished = figures["answered"] + figures["errors"]
    figures["server_cpu_us_per_request"] = int(ticks) * 1e6 / int(sys.argv[4]) / finished if finished else 0.0
    runs.setdefault((what, figures["in_flight"]), []).append(figures)
print("median of %s rounds of %s s each:" % (sys.argv[2], sys.argv[3]))
def median(key, field):
    return statistics.median(run[field] for run in runs[key])
labels = {"ceiling": "generator ceiling (canned answers)", "canned": "canned answers",
          "canned-each": "canned answers one by one", "bare": "bare stack", "classic": "classic stack loop",
          "daemon": "daemon", "bare-before": "bare stack before", "daemon-before": "daemon before"}
keys = [("ceiling", 64), ("canned", 16), ("canned-each", 16)] + [(what, n) for n in (1, 16)
                                            for what in ("bare", "classic", "daemon", "bare-before", "daemon-before")]
for key in keys:
    if key not in runs:
        continue
    failed = sum(run["errors"] + run["timed_out"] for run in runs[key])
    print("%s in flight %d: %.1f round trips/s, p50 %.3f ms, p99 %.3f ms, server cpu %.1f us/request, "
          "generator cpu %.2f us/request (rounds: %s; %d errors or time-outs)" % (
        labels[key[0]], key[1], median(key, "round_trips_per_s"), median(key, "p50_ms"), median(key, "p99_ms"),
        median(key, "server_cpu_us_per_request"), median(key, "cpu_us_per_request"), ", ".join("%.0f" % run["round_trips_per_s"] for run in runs[key]), failed))
# A share is taken in each round, from two measurements made one right after the other, and its median
# reported: a change of the machine's load between rounds moves both figures of a round alike.
def share(what, of, in_flight, of_in_flight=None):
    a, b = runs.get((what, in_flight)), runs.get((of, of_in_flight or in_flight))
    if not a or not b:
        return
    shares = [x["round_trips_per_s"] / y["round_trips_per_s"] if y["round_trips_per_s"] else 0.0 for x, y in zip(a, b)]
    print("%s / %s at %d in flight: %.2f (rounds: %s)" % (
        labels[what], labels[of], in_flight, statistics.median(shares), ", ".join("%.2f" % v for v in shares)))
for in_flight in (1, 16):
    share("daemon", "bare", in_flight)
    share("daemon", "classic", in_flight)
    share("daemon-before", "classic", in_flight)
    share("daemon-before", "bare-before", in_flight)
    share("daemon", "bare-before", in_flight)
    share("daemon", "daemon-before", in_flight)
for canned in ("canned", "canned-each"):
    for what in ("daemon", "daemon-before", "bare", "classic", "bare-before"):
        share(what, canned, 16)
ceilings = [ceiling["round_trips_per_s"] / daemon["round_trips_per_s"] if daemon["round_trips_per_s"] else 0.0
            for ceiling, daemon in zip(runs[("ceiling", 64)], runs[("daemon", 16)])]
print("generator ceiling/daemon at 16 in flight: %.1f x (rounds: %s)" % (
    statistics.median(ceilings), ", ".join("%.1f" % ceiling for ceiling in ceilings)))
PYEOF
echo "daemon resident memory: VmRSS $RSS, VmHWM $HWM"
echo "machine load (1, 5, 15 min) before the rounds: $LOAD_BEFORE, after: $(cut -d' ' -f1-3 /proc/loadavg), on $(nproc) processors"
