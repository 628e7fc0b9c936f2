#!/usr/bin/env bash
# A ReadProperty of a point that a port serves, beside the same read of an Analog Value, on one daemon in the
# same rounds: the demo configuration (scripts/demo.sh --prepare-only) with every bus disabled, so that the
# present value of Analog Input 1 (the demo's 1-Wire temperature) has a port whose bus does not run and is answered
# from the routing alone, next to the commandable Analog Value 1. Both are loaded by the raw UDP load generator
# (bench/bacnet_rp_load.cpp) at 1 and 16 requests in flight; the daemon's processor time per request is taken from
# /proc. Printed: each figure (the port's read is answered with an error, its value cannot be had), and the port read's time per request as a multiple of the Analog Value's (from the
# rates, and from the daemon's processor time), the median of each round's multiple.
# With ZT_BENCH_BEFORE_DIR set to another Release build directory with the same targets built (the code before a
# change; its bin and lib copied elsewhere will do), its daemon runs beside this one and is measured in the same
# rounds, as "before".
# Everything runs in a private network namespace of its own (unshare -n), on free UDP ports of its loopback.
# Figures only: nothing here passes or fails on a time.
#
#   bench/bacnet-rp-port-compare.sh [SECONDS [ROUNDS]]   SECONDS per measurement (2), ROUNDS of all of them (5)
#
# ZT_BENCH_BUILD_DIR (default build/release) is configured as a Release build with the benchmarks and built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench-common.sh
. bench/bench-common.sh
bench_begin "$0" "$@"
SECONDS_EACH=${1:-2}
ROUNDS=${2:-5}

bench_build bacnet_rp_load Tovak
LOAD=$BUILD/bin/bacnet_rp_load

bench_scratch

daemons=()
bench_start_rp_daemon "$BUILD" now "UPDATE dv_bus SET enabled = 0"
daemons+=("now $DAEMON_PORT $DAEMON_PID")
if [ -n "$BEFORE" ]; then
  bench_start_rp_daemon "$BEFORE" before "UPDATE dv_bus SET enabled = 0"
  daemons+=("before $DAEMON_PORT $DAEMON_PID")
fi

# The Analog Value (object type 2) and the Analog Input (0) whose port's bus is off.
for round in $(seq "$ROUNDS"); do
  targets=()
  for daemon in "${daemons[@]}"; do
    for inFlight in 1 16; do
      if [ $((round % 2)) = 0 ]; then
        targets+=("$daemon 0 $inFlight" "$daemon 2 $inFlight")
      else
        targets+=("$daemon 2 $inFlight" "$daemon 0 $inFlight")
      fi
    done
  done
  for target in "${targets[@]}"; do
    read -r tag port pid objectType inFlight <<< "$target"
    before=$(bench_cpu_ticks "$pid")
    figures=$("$LOAD" --port "$port" --object-type "$objectType" --instance 1 --in-flight "$inFlight" \
      --seconds "$SECONDS_EACH" --timeout-ms 1000 --retries 2 --json)
    echo "$round $tag $objectType $(( $(bench_cpu_ticks "$pid") - before )) $figures" >> "$WORK/figures"
  done
done

python3 - "$WORK/figures" "$ROUNDS" "$SECONDS_EACH" "$(getconf CLK_TCK)" <<'PYEOF'
import json, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    rnd, tag, object_type, ticks, figures = line.split(" ", 4)
    figures = json.loads(figures)
    finished = figures["answered"] + figures["errors"]
    figures["server_cpu_us"] = int(ticks) * 1e6 / int(sys.argv[4]) / finished if finished else 0.0
    # The port's read is answered with an error (its value cannot be had): every answer counts.
    figures["reads_per_s"] = finished / figures["seconds"] if figures["seconds"] else 0.0
    figures["round"] = rnd
    runs.setdefault((tag, int(object_type), figures["in_flight"]), []).append(figures)
names = {2: "analog-value,1", 0: "analog-input,1 (port on a disabled bus)"}
print("bacnet-rp-port-compare: median of %s rounds of %s s each" % (sys.argv[2], sys.argv[3]))
for (tag, object_type, in_flight), figures in sorted(runs.items()):
    print("%s %s, %d in flight: %.0f reads/s (%d error answers, %d time-outs), daemon cpu %.1f us/read" % (
        tag, names[object_type], in_flight, statistics.median(f["reads_per_s"] for f in figures),
        sum(f["errors"] for f in figures), sum(f["timed_out"] for f in figures),
        statistics.median(f["server_cpu_us"] for f in figures)))
for tag in ("now", "before"):
    for in_flight in (1, 16):
        ports, values = runs.get((tag, 0, in_flight)), runs.get((tag, 2, in_flight))
        if not ports or not values:
            continue
        times = [v["reads_per_s"] / p["reads_per_s"] for p, v in zip(ports, values) if p["reads_per_s"]]
        cpus = [p["server_cpu_us"] / v["server_cpu_us"] for p, v in zip(ports, values) if v["server_cpu_us"]]
        print("%s: port read / analog-value read at %d in flight: time %.2f x, daemon cpu %.2f x (rounds: %s)" % (
            tag, in_flight, statistics.median(times), statistics.median(cpus) if cpus else 0.0,
            ", ".join("%.2f" % t for t in times)))
PYEOF
