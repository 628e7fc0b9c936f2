#!/usr/bin/env bash
# Durable writes through the web service, and BACnet reads beside them, on this build and on the build before a
# change, in the same run:
#   (a) REST PUT with wrk at 1, 4 and 16 connections: the description of Binary Value 1 through the BACnet tree, a
#       new text each request, each answered 204 only once it is stored; requests a second, p99, non-2xx;
#   (b) ReadProperty of Analog Value 1's Present_Value at 16 in flight (bench/bacnet_rp_load.cpp, raw UDP) while
#       wrk PUTs at 4 connections, and the same reads alone;
#   (c) each figure of this build as a ratio of the build before's, median of the rounds' ratios.
# The build before is ZT_BENCH_BEFORE_DIR, another Release build directory with Tovak and bacnet_rp_load built (the
# code before a change); without it only this build is measured. ZT_BENCH_MAIN_DIR names a third such build (the
# branch's base, say), measured in the same rounds and compared as "main". Each daemon runs on a demo home of its own
# (scripts/demo.sh --prepare-only, the web service's token issuer off, so that plain HTTP writes), on the same
# cores, one after the other within each round, in a private network namespace of its own (unshare -n).
# With ZT_BENCH_COUNT_SYNCS=1 a last round counts the fsync and fdatasync calls of each daemon under strace during
# a PUT load at 16 connections (strace slows the daemon: those rates are not compared).
# Figures only: nothing here passes or fails on a time.
#
#   bench/web-write-compare.sh [SECONDS [ROUNDS]]   SECONDS per measurement (3), ROUNDS of all of them (3)
#
# ZT_BENCH_BUILD_DIR (default build/release) is configured as a Release build with the benchmarks and built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench-common.sh
. bench/bench-common.sh
bench_begin "$0" "$@"
SECONDS_EACH=${1:-3}
ROUNDS=${2:-3}
MAIN=${ZT_BENCH_MAIN_DIR:-}
PASSWORD=bench-password
# ZT_BENCH_WRITE_PATH writes another node: the same Description through the configuration area, say
# (/bacnetws/bacnet-configs/object-properties/58/value?alt=plain), which is written by the web service itself.
WRITE_PATH=${ZT_BENCH_WRITE_PATH:-"/bacnetws/.bacnet/.local/.this/binary-value,1/description?alt=plain"}

bench_build bacnet_rp_load Tovak

bench_scratch

cat > "$WORK/put.lua" <<'LUAEOF'
-- Every request writes a text of its own, so that each one changes the row.
local counter = 0
request = function()
  counter = counter + 1
  return wrk.format("PUT", wrk.path, nil, "bench " .. counter)
end
LUAEOF

# Starts the daemon of build $1 as "$2" on a demo home of its own in WORK/$2, on HTTP port $3 and BACnet port $4;
# its pid goes to PIDS and to the variable PID_$2.
start_daemon() {
  local build=$1 name=$2
  (
    WORK=$WORK/$name
    mkdir -p "$WORK"
    HTTP_PORT=$3 HTTPS_PORT=$(free_port)
    ln -s "$build/bin/Tovak" "$WORK/Tovak-bench-$name-$$"
    bench_prepare_demo "$WORK/Tovak-bench-$name-$$"
    bench_open_reads
  )
  (
    # shellcheck source=/dev/null
    . "$WORK/$name/demo/env.sh"
    exec env BACNET_IFACE=lo BACNET_IP_PORT="$4" "$WORK/$name/Tovak-bench-$name-$$"
  ) > "$WORK/$name.log" 2>&1 &
  PIDS+=($!)
  printf -v "PID_$name" '%s' "$!"
  bench_wait_for "http://127.0.0.1:$3/index.html"
  local status
  status=$(curl -s -o /dev/null -w '%{http_code}' -X PUT --data-binary "bench first" "http://127.0.0.1:$3$WRITE_PATH")
  [ "$status" = 204 ] || { echo "web-write-compare: the $name daemon answers a PUT $status" >&2; exit 1; }
}

DAEMONS=("now $BUILD $(free_port) 47808")
if [ -n "$BEFORE" ]; then DAEMONS+=("before $BEFORE $(free_port) 47809"); fi
if [ -n "$MAIN" ]; then DAEMONS+=("main $MAIN $(free_port) 47810"); fi
for daemon in "${DAEMONS[@]}"; do
  read -r name build http bacnet <<< "$daemon"
  start_daemon "$build" "$name" "$http" "$bacnet"
done
AUTH="Accept: */*"

# "rate p99_ms non_2xx" of a PUT load at $2 connections on HTTP port $1.
put_load() {
  wrk -t "$(( $2 < 2 ? 1 : 2 ))" -c "$2" -d "${SECONDS_EACH}s" --latency -s "$WORK/put.lua" "http://127.0.0.1:$1$WRITE_PATH" \
    | python3 bench/wrk_figures.py | python3 -c '
import json, sys
f = json.load(sys.stdin)
print(f["rate"], f["p99_ms"], f["non_2xx"])'
}

# "rate errors" of ReadProperty at 16 in flight on BACnet port $1.
rp_load() {
  "$BUILD/bin/bacnet_rp_load" --port "$1" --in-flight 16 --seconds "$SECONDS_EACH" --object-type 2 --instance 1 \
    --property 85 --json | python3 -c '
import json, sys
f = json.load(sys.stdin)
print(f["answered"] / f["seconds"], f["errors"])'
}

echo "web-write-compare: ${SECONDS_EACH} s per measurement, $ROUNDS rounds; load average before:" \
  "$(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for round in $(seq "$ROUNDS"); do
  for daemon in "${DAEMONS[@]}"; do
    read -r name build http bacnet <<< "$daemon"
    for connections in 1 4 16; do
      echo "$round $name put-$connections $(put_load "$http" "$connections")" >> "$WORK/figures"
    done
    echo "$round $name rp-alone $(rp_load "$bacnet")" >> "$WORK/figures"
    # The writers start first and run past the reads on both ends.
    SECONDS_EACH=$((SECONDS_EACH + 2)) put_load "$http" 4 > "$WORK/beside" &
    writers=$!
    sleep 1
    echo "$round $name rp-with-puts $(rp_load "$bacnet")" >> "$WORK/figures"
    wait "$writers"
    echo "$round $name put-4-beside-rp $(cat "$WORK/beside")" >> "$WORK/figures"
  done
done

if [ "${ZT_BENCH_COUNT_SYNCS:-}" = 1 ] && command -v strace > /dev/null; then
  for daemon in "${DAEMONS[@]}"; do
    read -r name build http bacnet <<< "$daemon"
    pid_var="PID_$name"
    strace -f -c -e trace=fsync,fdatasync -o "$WORK/strace-$name" -p "${!pid_var}" 2> /dev/null &
    tracer=$!
    sleep 1
    requests=$(wrk -t 2 -c 16 -d "${SECONDS_EACH}s" -s "$WORK/put.lua" "http://127.0.0.1:$http$WRITE_PATH" \
      | awk '/requests in/ {print $1}')
    kill -INT "$tracer" 2>/dev/null || true
    wait "$tracer" 2>/dev/null || true
    syncs=$(awk '$NF == "fsync" || $NF == "fdatasync" {n += $4} END {print n + 0}' "$WORK/strace-$name")
    echo "$name: $syncs fsync and fdatasync calls for $requests PUT requests at 16 connections (under strace)"
  done
fi

python3 - "$WORK/figures" <<'PYEOF'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    _, name, what, *figures = line.split()
    runs.setdefault((name, what), []).append([float(f) for f in figures])
labels = [("put-1", "PUT, 1 connection"), ("put-4", "PUT, 4 connections"), ("put-16", "PUT, 16 connections"),
          ("rp-alone", "ReadProperty, 16 in flight, alone"),
          ("rp-with-puts", "ReadProperty, 16 in flight, 4 PUT connections beside"),
          ("put-4-beside-rp", "PUT, 4 connections, beside the reads")]
for what, label in labels:
    for name in ("now", "before", "main"):
        if (name, what) not in runs:
            continue
        rows = runs[(name, what)]
        rate = statistics.median(r[0] for r in rows)
        extra = ""
        if what.startswith("put"):
            extra = ", p99 %.2f ms, non-2xx %d" % (statistics.median(r[1] for r in rows), sum(r[2] for r in rows))
        else:
            extra = ", errors %d" % sum(r[1] for r in rows)
        print("%s (%s): %.0f a second%s" % (label, name, rate, extra))
    for peer in ("before", "main"):
        if (peer, what) in runs:
            ratios = [n[0] / b[0] for n, b in zip(runs[("now", what)], runs[(peer, what)]) if b[0]]
            print("%s: now / %s %.2f (rounds %s)" % (label, peer, statistics.median(ratios),
                  ", ".join("%.2f" % r for r in ratios)))
PYEOF
echo "web-write-compare: load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
