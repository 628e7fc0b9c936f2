#!/usr/bin/env bash
# ReadProperty load on the bare BACnet stack and on the daemon, measured by the same raw UDP load generator
# (bench/bacnet_rp_load.cpp) at 1 and 16 requests in flight:
#   (a) bench_bacnet_rp --serve: the stack with the test device table, its commandable Analog Value 1;
#   (b) Tovak on the demo configuration (scripts/demo.sh --prepare-only, on a demo home of its own), its
#       commandable Analog Value 1 (the setpoint of db/demo.sql), with its resident memory from /proc;
#   (c) the rate of the daemon as a share of the bare stack's at each load.
# Both servers listen on free UDP ports of the loopback interface. Figures only: nothing here passes or fails
# on a time.
#
#   bench/bacnet-rp-compare.sh [SECONDS]       SECONDS per measurement, 5 by default
#
# ZT_BENCH_BUILD_DIR (default build/release) is configured as a Release build with the benchmarks and built.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_EACH=${1:-5}
BUILD=${ZT_BENCH_BUILD_DIR:-$ROOT/build/release}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_BUILD_BENCH=ON -DZT_BUILD_TESTS=OFF > /dev/null
cmake --build "$BUILD" --target bacnet_rp_load bench_bacnet_rp Tovak -j "${ZT_JOBS:-3}" > /dev/null
LOAD=$BUILD/bin/bacnet_rp_load

WORK=$(mktemp -d)
SERVER_PID=
cleanup() {
  if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
    kill -TERM "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The JSON figures of one run: the port, the requests in flight.
measure() {
  "$LOAD" --port "$1" --in-flight "$2" --seconds "$SECONDS_EACH" --timeout-ms 1000 --retries 2 --json
}

field() {
  python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"
}

# Waits up to 30 s until the server at the port answers a ReadProperty of Analog Value 1.
wait_for_answers() {
  for _ in $(seq 60); do
    local probe
    probe=$("$LOAD" --port "$1" --requests 1 --timeout-ms 500 --retries 0 --json)
    if [ "$(field "$probe" answered)" = 1 ]; then return 0; fi
    if [ -n "$SERVER_PID" ] && ! kill -0 "$SERVER_PID" 2>/dev/null; then return 1; fi
  done
  return 1
}

report() {
  echo "$1 in flight $2: $(field "$3" round_trips_per_s) round trips/s, p50 $(field "$3" p50_ms) ms, p99 $(field "$3" p99_ms) ms" \
       "($(field "$3" answered) answered, $(field "$3" errors) errors, $(field "$3" timed_out) timed out, $(field "$3" retries) retries)"
}

# (a) The bare stack.
PORT=$(free_port)
"$BUILD/bin/bench_bacnet_rp" --serve "$PORT" > "$WORK/bare.log" 2>&1 &
SERVER_PID=$!
wait_for_answers "$PORT" || { echo "bench: the bare-stack server does not answer"; exit 1; }
BARE_1=$(measure "$PORT" 1)
BARE_16=$(measure "$PORT" 16)
kill -TERM "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true; SERVER_PID=
report "bare stack" 1 "$BARE_1"
report "bare stack" 16 "$BARE_16"

# (b) The daemon on the demo configuration.
ZT_DEMO_DIR=$WORK/demo ZT_DEMO_TOVAK=$BUILD/bin/Tovak scripts/demo.sh --prepare-only > "$WORK/prepare.log" 2>&1 ||
  { cat "$WORK/prepare.log"; echo "bench: preparing the demo home failed"; exit 1; }
PORT=$(free_port)
(
  # shellcheck source=/dev/null
  . "$WORK/demo/env.sh"
  export BACNET_IFACE=lo BACNET_IP_PORT=$PORT
  exec "$BUILD/bin/Tovak"
) > "$WORK/daemon.log" 2>&1 &
SERVER_PID=$!
if ! wait_for_answers "$PORT"; then
  echo "bench: the daemon does not answer ReadProperty of Analog Value 1 on UDP $PORT; its log:"
  tail -20 "$WORK/daemon.log"
  if kill -0 "$SERVER_PID" 2>/dev/null; then
    echo "daemon resident memory: VmRSS $(awk '/^VmRSS/ {print $2 " " $3}' "/proc/$SERVER_PID/status")," \
         "VmHWM $(awk '/^VmHWM/ {print $2 " " $3}' "/proc/$SERVER_PID/status")"
  fi
  exit 1
fi
DAEMON_1=$(measure "$PORT" 1)
DAEMON_16=$(measure "$PORT" 16)
RSS=$(awk '/^VmRSS/ {print $2 " " $3}' "/proc/$SERVER_PID/status")
HWM=$(awk '/^VmHWM/ {print $2 " " $3}' "/proc/$SERVER_PID/status")
kill -TERM "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true; SERVER_PID=
report "daemon" 1 "$DAEMON_1"
report "daemon" 16 "$DAEMON_16"
echo "daemon resident memory: VmRSS $RSS, VmHWM $HWM"

# (c) The daemon's share of the bare stack's rate.
python3 - "$BARE_1" "$DAEMON_1" "$BARE_16" "$DAEMON_16" <<'PYEOF'
import json, sys
for label, bare, daemon in (("1", sys.argv[1], sys.argv[2]), ("16", sys.argv[3], sys.argv[4])):
    bare_rate = json.loads(bare)["round_trips_per_s"]
    daemon_rate = json.loads(daemon)["round_trips_per_s"]
    share = 100.0 * daemon_rate / bare_rate if bare_rate else 0.0
    print("daemon/bare stack at %s in flight: %.1f %%" % (label, share))
PYEOF
