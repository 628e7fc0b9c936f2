#!/usr/bin/env bash
# ReadProperty load on the bare BACnet stack and on the daemon, measured by the same raw UDP load generator
# (bench/bacnet_rp_load.cpp) at 1 and 16 requests in flight:
#   (0) the generator's own ceiling: its rate against bacnet_rp_load --echo, a responder that only sends back a
#       canned answer, and that rate as a multiple of the daemon's at 16 in flight (it must be well above the
#       servers' rates, or the figures below measure the generator); also the generator's processor time per
#       request while it loads the daemon at 16. The ceiling is taken at 64 in flight: with 16 the pair's rate
#       is bound by the two wake-ups per window of requests (generator and responder wait for each other),
#       not by the generator's work, and a loaded machine stretches those first;
#   (a) bench_bacnet_rp --serve: the stack with the test device table, its commandable Analog Value 1;
#   (b) Tovak on the demo configuration (scripts/demo.sh --prepare-only, on a demo home of its own), its
#       commandable Analog Value 1 (the setpoint of db/demo.sql), with its resident memory from /proc;
#   (c) the rate of the daemon as a share of the bare stack's at each load.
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
bench_enter_namespace "$0" "$@"
ROOT=$(pwd)
SECONDS_EACH=${1:-2}
ROUNDS=${2:-5}
BUILD=${ZT_BENCH_BUILD_DIR:-$ROOT/build/release}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_BUILD_BENCH=ON -DZT_BUILD_TESTS=OFF > /dev/null
cmake --build "$BUILD" --target bacnet_rp_load bench_bacnet_rp Tovak -j "${ZT_JOBS:-3}" > /dev/null
LOAD=$BUILD/bin/bacnet_rp_load

WORK=$(mktemp -d)
PIDS=()
trap bench_cleanup EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

field() {
  python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"
}

# Waits up to 30 s until the server at the port answers a ReadProperty of Analog Value 1; the server's pid is
# the second argument.
wait_for_answers() {
  for _ in $(seq 60); do
    local probe
    probe=$("$LOAD" --port "$1" --requests 1 --timeout-ms 500 --retries 0 --json)
    if [ "$(field "$probe" answered)" = 1 ]; then return 0; fi
    if ! kill -0 "$2" 2>/dev/null; then return 1; fi
  done
  return 1
}

# (0) The canned-answer responder.
ECHO_PORT=$(free_port)
"$LOAD" --echo "$ECHO_PORT" > "$WORK/echo.log" 2>&1 &
PIDS+=($!)
wait_for_answers "$ECHO_PORT" "$!" || { echo "bench: the canned-answer responder does not answer"; exit 1; }

# (a) The bare stack.
BARE_PORT=$(free_port)
"$BUILD/bin/bench_bacnet_rp" --serve "$BARE_PORT" > "$WORK/bare.log" 2>&1 &
PIDS+=($!)
wait_for_answers "$BARE_PORT" "$!" || { echo "bench: the bare-stack server does not answer"; exit 1; }

# (b) The daemon on the demo configuration, under a name of its own: a Tovak that runs elsewhere on the machine
# is no second instance of this one.
TOVAK=$WORK/Tovak-bench-$$
ln -s "$BUILD/bin/Tovak" "$TOVAK"
ZT_DEMO_DIR=$WORK/demo ZT_DEMO_TOVAK=$TOVAK scripts/demo.sh --prepare-only > "$WORK/prepare.log" 2>&1 ||
  { cat "$WORK/prepare.log"; echo "bench: preparing the demo home failed"; exit 1; }
DAEMON_PORT=$(free_port)
(
  # shellcheck source=/dev/null
  . "$WORK/demo/env.sh"
  export BACNET_IFACE=lo BACNET_IP_PORT=$DAEMON_PORT
  exec "$TOVAK"
) > "$WORK/daemon.log" 2>&1 &
DAEMON_PID=$!
PIDS+=("$DAEMON_PID")
if ! wait_for_answers "$DAEMON_PORT" "$DAEMON_PID"; then
  echo "bench: the daemon does not answer ReadProperty of Analog Value 1 on UDP $DAEMON_PORT; its log:"
  tail -20 "$WORK/daemon.log"
  exit 1
fi

# One line of JSON figures per measurement, tagged with what was measured.
# Every other round measures the daemon first, so that neither server always follows the same one.
for round in $(seq "$ROUNDS"); do
  if [ $((round % 2)) = 1 ]; then
    targets=("bare $BARE_PORT 1" "daemon $DAEMON_PORT 1" "bare $BARE_PORT 16" "daemon $DAEMON_PORT 16")
  else
    targets=("daemon $DAEMON_PORT 1" "bare $BARE_PORT 1" "daemon $DAEMON_PORT 16" "bare $BARE_PORT 16")
  fi
  for target in "ceiling $ECHO_PORT 64" "${targets[@]}"; do
    read -r what port inFlight <<< "$target"
    figures=$("$LOAD" --port "$port" --in-flight "$inFlight" --seconds "$SECONDS_EACH" --timeout-ms 1000 --retries 2 --json)
    echo "$round $what $figures" >> "$WORK/figures"
  done
done
RSS=$(awk '/^VmRSS/ {print $2 " " $3}' "/proc/$DAEMON_PID/status")
HWM=$(awk '/^VmHWM/ {print $2 " " $3}' "/proc/$DAEMON_PID/status")

python3 - "$WORK/figures" "$ROUNDS" "$SECONDS_EACH" <<'PYEOF'
import json, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    _, what, figures = line.split(" ", 2)
    figures = json.loads(figures)
    runs.setdefault((what, figures["in_flight"]), []).append(figures)
print("median of %s rounds of %s s each:" % (sys.argv[2], sys.argv[3]))
def median(key, field):
    return statistics.median(run[field] for run in runs[key])
labels = {"ceiling": "generator ceiling (canned answers)", "bare": "bare stack", "daemon": "daemon"}
for key in (("ceiling", 64), ("bare", 1), ("daemon", 1), ("bare", 16), ("daemon", 16)):
    failed = sum(run["errors"] + run["timed_out"] for run in runs[key])
    print("%s in flight %d: %.1f round trips/s, p50 %.3f ms, p99 %.3f ms (rounds: %s; %d errors or time-outs)" % (
        labels[key[0]], key[1], median(key, "round_trips_per_s"), median(key, "p50_ms"), median(key, "p99_ms"),
        ", ".join("%.0f" % run["round_trips_per_s"] for run in runs[key]), failed))
# The share is taken in each round, from two measurements made one right after the other, and its median
# reported: a change of the machine's load between rounds moves both figures of a round alike.
for in_flight in (1, 16):
    shares = [100.0 * daemon["round_trips_per_s"] / bare["round_trips_per_s"] if bare["round_trips_per_s"] else 0.0
              for bare, daemon in zip(runs[("bare", in_flight)], runs[("daemon", in_flight)])]
    print("daemon/bare stack at %d in flight: %.1f %% (rounds: %s)" % (
        in_flight, statistics.median(shares), ", ".join("%.0f" % share for share in shares)))
ceilings = [ceiling["round_trips_per_s"] / daemon["round_trips_per_s"] if daemon["round_trips_per_s"] else 0.0
            for ceiling, daemon in zip(runs[("ceiling", 64)], runs[("daemon", 16)])]
print("generator ceiling/daemon at 16 in flight: %.1f x (rounds: %s)" % (
    statistics.median(ceilings), ", ".join("%.1f" % ceiling for ceiling in ceilings)))
print("generator processor time per request on the daemon at 16 in flight: %.2f us"
      % median(("daemon", 16), "cpu_us_per_request"))
PYEOF
echo "daemon resident memory: VmRSS $RSS, VmHWM $HWM"
