# Shell functions that the benchmark scripts share; sourced, never run. A script that uses them keeps the pids of
# the processes it starts in PIDS and its scratch directory in WORK.

# Re-runs the calling script ($0 with its arguments) in a private network namespace of its own with the loopback
# up, unless it already runs in one.
bench_enter_namespace() {
  if [ -z "${ZT_BENCH_IN_NAMESPACE:-}" ]; then
    exec env ZT_BENCH_IN_NAMESPACE=1 unshare -n -- "$@"
  fi
  ip link set lo up
}

# The start that the compare scripts share: re-runs the calling script ($0 with its arguments) in a network
# namespace of its own (bench_enter_namespace), and sets ROOT, BUILD (ZT_BENCH_BUILD_DIR, by default the Release
# build directory build/release) and BEFORE (ZT_BENCH_BEFORE_DIR, the build before a change; empty without one).
bench_begin() {
  bench_enter_namespace "$@"
  ROOT=$(pwd)
  BUILD=${ZT_BENCH_BUILD_DIR:-$ROOT/build/release}
  BEFORE=${ZT_BENCH_BEFORE_DIR:-}
}

# Makes the scratch directory WORK and an empty PIDS; at the script's exit bench_cleanup ends and removes them.
bench_scratch() {
  WORK=$(mktemp -d)
  PIDS=()
  trap bench_cleanup EXIT
}

# Ends every process of PIDS and removes WORK. The daemon writes what its log queue holds before it ends, which
# after a load takes long: each process gets 30 s, then it is killed.
bench_cleanup() {
  for pid in "${PIDS[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$WORK"
}

# Waits up to 30 s until the URL answers HTTP at all.
bench_wait_for() {
  for _ in $(seq 120); do
    if curl -s -o /dev/null "$1"; then return 0; fi
    sleep 0.25
  done
  echo "$(basename "$0"): no answer from $1" >&2
  return 1
}

# Installs the pinned npm peers of tests/peers unless they are there (under the lock the tests take as well).
bench_install_peers() {
  (cd tests/peers && timeout 300 flock /tmp/tovak-test-peers-npm.lock sh -c \
    'node -e "require(\"@bacnet-js/client/package.json\")" 2>/dev/null || npm ci --no-audit --no-fund --loglevel=error')
}

# Configures the build directory (the first argument) as a Release build and builds the daemon in it, unless
# ZT_BENCH_SKIP_BUILD=1 asks for the daemon found there as it is.
bench_build_daemon() {
  if [ "${ZT_BENCH_SKIP_BUILD:-}" != 1 ]; then
    cmake -S "$ROOT" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_BUILD_TESTS=OFF > /dev/null
    cmake --build "$1" --target Tovak -j "${ZT_JOBS:-3}" > /dev/null
  fi
}

# CPU time (user and system) of process $1 so far, in clock ticks (getconf CLK_TCK a second).
bench_cpu_ticks() {
  awk '{print $14 + $15}' "/proc/$1/stat"
}

# Prints a TCP port of the loopback that is free now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Configures BUILD as a Release build with the benchmarks and builds the targets given, unless ZT_BENCH_SKIP_BUILD=1
# asks for the binaries found there as they are; installs wrk first where it is missing.
bench_build() {
  command -v wrk >/dev/null || scripts/install-deps.sh
  if [ "${ZT_BENCH_SKIP_BUILD:-}" != 1 ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_BUILD_BENCH=ON -DZT_BUILD_TESTS=OFF > /dev/null
    cmake --build "$BUILD" --target "$@" -j "${ZT_JOBS:-3}" > /dev/null
  fi
}

# Prepares the demo home WORK/demo for the daemon binary $1 on HTTP_PORT and HTTPS_PORT with the web password
# PASSWORD, with the demo's 1-Wire bus off (no owserver runs here).
bench_prepare_demo() {
  ZT_DEMO_TOVAK=$1 ZT_DEMO_DIR=$WORK/demo ZT_DEMO_HTTP_PORT=$HTTP_PORT ZT_DEMO_HTTPS_PORT=$HTTPS_PORT \
    ZT_DEMO_WEB_PASSWORD=$PASSWORD scripts/demo.sh --prepare-only > "$WORK/prepare.log" 2>&1 ||
    { cat "$WORK/prepare.log"; echo "$(basename "$0"): preparing the demo home failed" >&2; return 1; }
  sqlite3 "$WORK/demo/db/Tovak.db" "UPDATE dv_bus SET enabled = 0"
}

# Turns the demo's token issuer off before the daemon starts, so that its reads are open and are measured over plain
# HTTP beside the bare server: a bearer token is refused on plain HTTP while HTTPS is on. AUTH becomes a header that
# asks for nothing.
bench_open_reads() {
  sqlite3 "$WORK/demo/db/Tovak.db" "UPDATE tk_auth_int SET active = 0"
  AUTH="Accept: */*"
}

# Links the daemon of BUILD under a name of its own in WORK and sets TOVAK to it, so that no other daemon on the
# machine counts as this one.
bench_link_daemon() {
  TOVAK=$WORK/Tovak-bench-$$
  ln -s "$BUILD/bin/Tovak" "$TOVAK"
}

# Starts the command (the daemon, with what runs it) on the demo home WORK/demo: its env.sh is read first, so
# that the command's own settings (env NAME=value ...) win. Its output goes to the file $1; its pid is added to
# PIDS and is $! after the call.
bench_start_daemon() {
  local log=$1
  shift
  (
    # shellcheck source=/dev/null
    . "$WORK/demo/env.sh"
    exec "$@"
  ) > "$log" 2>&1 &
  PIDS+=($!)
}

# Starts the @bacnet-js/client device of tests/peers/bacnet-js-tree-device.js as PEER_DEVICE on 127.0.0.2 and
# BACNET_PORT, its output in WORK/peer.log.
bench_start_tree_peer() {
  node tests/peers/bacnet-js-tree-device.js "$PEER_DEVICE" 127.0.0.2 "$BACNET_PORT" > "$WORK/peer.log" 2>&1 &
  PIDS+=($!)
}

# The figures of one wrk run (bench/wrk_figures.py) with $1 threads and $2 connections on the URL $3 for
# SECONDS_EACH seconds, each request with the header AUTH. With the pid of the server as $4, also the server's
# processor time (user and system) per request in microseconds, as "cpu_us".
bench_wrk_figures() {
  local before=0 ticks=0
  if [ -n "${4:-}" ]; then before=$(bench_cpu_ticks "$4"); fi
  wrk -t "$1" -c "$2" -d "${SECONDS_EACH}s" --latency -H "$AUTH" "$3" > "$WORK/wrk.out"
  if [ -n "${4:-}" ]; then ticks=$(($(bench_cpu_ticks "$4") - before)); fi
  python3 bench/wrk_figures.py < "$WORK/wrk.out" | CPU_TICKS=$ticks TICKS_PER_SECOND=$(getconf CLK_TCK) python3 -c '
import json, os, sys
figures = json.load(sys.stdin)
ticks = int(os.environ["CPU_TICKS"])
if ticks:
    figures["cpu_us"] = ticks / int(os.environ["TICKS_PER_SECOND"]) * 1e6 / max(figures["requests"], 1)
print(json.dumps(figures))'
}

# Prints a UDP port of the loopback that is free now.
bench_free_udp_port() {
  python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits up to 30 s until the BACnet server on UDP port $1 (pid $2) answers a ReadProperty of Analog Value 1 sent by
# the load generator LOAD.
bench_wait_for_rp() {
  for _ in $(seq 60); do
    if "$LOAD" --port "$1" --requests 1 --timeout-ms 500 --retries 0 --json | grep -q '"answered": 1'; then return 0; fi
    if ! kill -0 "$2" 2>/dev/null; then return 1; fi
  done
  return 1
}

# Starts the daemon of the build directory $1 on a demo home of its own, WORK/demo-$2, under a name of its own (a
# Tovak that runs elsewhere on the machine is no second instance of this one), with the SQL $3 (if any) run on its
# database first; sets DAEMON_PORT and DAEMON_PID and adds the pid to PIDS. A build directory copied elsewhere (the
# code before a change) still loads its own libraries.
bench_start_rp_daemon() {
  local tovak=$WORK/Tovak-bench-$2-$$
  ln -s "$1/bin/Tovak" "$tovak"
  ZT_DEMO_DIR=$WORK/demo-$2 ZT_DEMO_TOVAK=$tovak scripts/demo.sh --prepare-only > "$WORK/prepare-$2.log" 2>&1 ||
    { cat "$WORK/prepare-$2.log"; echo "bench: preparing the demo home failed"; exit 1; }
  if [ -n "${3:-}" ]; then sqlite3 "$WORK/demo-$2/db/Tovak.db" "$3"; fi
  DAEMON_PORT=$(bench_free_udp_port)
  (
    # shellcheck source=/dev/null
    . "$WORK/demo-$2/env.sh"
    export BACNET_IFACE=lo BACNET_IP_PORT=$DAEMON_PORT LD_LIBRARY_PATH=$1/lib
    exec "$tovak"
  ) > "$WORK/daemon-$2.log" 2>&1 &
  DAEMON_PID=$!
  PIDS+=("$DAEMON_PID")
  if ! bench_wait_for_rp "$DAEMON_PORT" "$DAEMON_PID"; then
    echo "bench: the daemon ($2) does not answer ReadProperty of Analog Value 1 on UDP $DAEMON_PORT; its log:"
    tail -20 "$WORK/daemon-$2.log"
    exit 1
  fi
}
