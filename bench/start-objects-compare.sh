#!/usr/bin/env bash
# The start of the daemon with many BACnet objects beside its start with few, in the same rounds: the demo
# configuration (scripts/demo.sh --prepare-only, every bus disabled) as it is, and the same with OBJECTS Analog
# Values added to its device, each with the property rows of the demo's Analog Value 1 (its own name and
# identifier). For each start: the time from the launch to the first answered ReadProperty of the last object
# added (of Analog Value 1 on the demo alone), and the daemon's resident memory then. Printed: the medians of the
# rounds, the start time and the memory per added object (the difference of the two starts over the objects),
# and the start with the objects as a multiple of the start without.
# With ZT_BENCH_BEFORE_DIR set to another Release build directory with the daemon built (the code before a change;
# its bin and lib copied elsewhere will do), its daemon is started on the same homes in the same rounds, as
# "before".
# Everything runs in a private network namespace of its own (unshare -n). Figures only: nothing here passes or
# fails on a time.
#
#   bench/start-objects-compare.sh [OBJECTS [ROUNDS]]   OBJECTS added (10000), ROUNDS of all starts (3)
#
# ZT_BENCH_BUILD_DIR (default build/release) is configured as a Release build with the benchmarks and built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench-common.sh
. bench/bench-common.sh
bench_begin "$0" "$@"
OBJECTS=${1:-10000}
ROUNDS=${2:-3}
FIRST_INSTANCE=1000

bench_build bacnet_rp_load Tovak
LOAD=$BUILD/bin/bacnet_rp_load

bench_scratch

# One demo home, prepared by the daemon of this build; the homes measured are copies of it.
ln -s "$BUILD/bin/Tovak" "$WORK/Tovak-bench-$$"
ZT_DEMO_DIR=$WORK/demo ZT_DEMO_TOVAK=$WORK/Tovak-bench-$$ scripts/demo.sh --prepare-only > "$WORK/prepare.log" 2>&1 ||
  { cat "$WORK/prepare.log"; echo "bench: preparing the demo home failed"; exit 1; }
sqlite3 "$WORK/demo/db/Tovak.db" "UPDATE dv_bus SET enabled = 0"
cp "$WORK/demo/db/Tovak.db" "$WORK/few.db"
cp "$WORK/demo/db/Tovak.db" "$WORK/many.db"
# The added Analog Values, each with the property rows of Analog Value 1 (bn_device_object 2) under its own name
# (Object_Name, 77) and identifier (Object_Identifier, 75).
sqlite3 -bail "$WORK/many.db" <<SQL
BEGIN;
WITH RECURSIVE n(i) AS (SELECT $FIRST_INSTANCE UNION ALL SELECT i + 1 FROM n WHERE i < $FIRST_INSTANCE + $OBJECTS - 1)
  INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr, cov_enabled, enabled)
  SELECT 1, 2, i, 0, 1 FROM n;
INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, value)
  SELECT o.id_bn_device_object, p.id_bn_properties_in_object,
    CASE c.id_bn_property_type WHEN 77 THEN 'Added value ' || o.instance_nr WHEN 75 THEN '2,' || o.instance_nr ELSE p.value END
  FROM bn_device_object o, bn_device_object_property p, bn_properties_in_object c
  WHERE o.id_bn_device = 1 AND o.id_bn_object_type = 2 AND o.instance_nr >= $FIRST_INSTANCE
    AND p.id_bn_device_object = 2 AND c.id_bn_properties_in_object = p.id_bn_properties_in_object;
COMMIT;
SQL
SERVED=$(sqlite3 "$WORK/many.db" "SELECT count(*) FROM bn_device_object WHERE enabled <> 0")
FEW=$(sqlite3 "$WORK/few.db" "SELECT count(*) FROM bn_device_object WHERE enabled <> 0")

# Starts the daemon of build directory $1 on the demo home with a fresh copy of the database $2 (few or many),
# waits for the first answer to a ReadProperty of Analog Value $3 and prints "milliseconds resident_kB", then
# stops the daemon.
measure_start() {
  rm -f "$WORK/demo/db/Tovak.db"*
  cp "$WORK/$2.db" "$WORK/demo/db/Tovak.db"
  local port tovak pid started answered=""
  port=$(bench_free_udp_port)
  tovak=$WORK/Tovak-bench-$$
  started=$(date +%s%N)
  (
    # shellcheck source=/dev/null
    . "$WORK/demo/env.sh"
    export BACNET_IFACE=lo BACNET_IP_PORT=$port LD_LIBRARY_PATH=$1/lib
    exec "$tovak"
  ) > "$WORK/daemon.log" 2>&1 &
  pid=$!
  PIDS+=("$pid")
  for _ in $(seq 6000); do
    if "$LOAD" --port "$port" --instance "$3" --requests 1 --timeout-ms 20 --retries 0 --json | grep -q '"answered": 1'; then
      answered=$(date +%s%N)
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
  done
  local rss
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ -z "$answered" ]; then
    echo "bench: the daemon ($1 on $2) did not answer; its log:" >&2
    tail -20 "$WORK/daemon.log" >&2
    exit 1
  fi
  echo "$(( (answered - started) / 1000000 )) $rss"
}

builds=("now $BUILD")
if [ -n "$BEFORE" ]; then builds+=("before $BEFORE"); fi
for round in $(seq "$ROUNDS"); do
  for build in "${builds[@]}"; do
    read -r tag dir <<< "$build"
    echo "$round $tag few $(measure_start "$dir" few 1)" >> "$WORK/figures"
    echo "$round $tag many $(measure_start "$dir" many $((FIRST_INSTANCE + OBJECTS - 1)))" >> "$WORK/figures"
  done
done

python3 - "$WORK/figures" "$ROUNDS" "$OBJECTS" "$SERVED" "$FEW" <<'PYEOF'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    rnd, tag, home, ms, rss = line.split()
    runs.setdefault((tag, home), []).append((int(ms), int(rss)))
objects = int(sys.argv[3])
print("start-objects-compare: median of %s rounds; %s objects with the added ones, %s without"
      % (sys.argv[2], sys.argv[4], sys.argv[5]))
for tag in ("now", "before"):
    few, many = runs.get((tag, "few")), runs.get((tag, "many"))
    if not few or not many:
        continue
    print("%s: first ReadProperty after %.0f ms with %s objects (%.0f MB resident), after %.0f ms with %s (%.0f MB)"
          % (tag, statistics.median(m for m, _ in many), sys.argv[4], statistics.median(r for _, r in many) / 1024,
             statistics.median(m for m, _ in few), sys.argv[5], statistics.median(r for _, r in few) / 1024))
    per_object_us = statistics.median((m - f) * 1000.0 / objects for (m, _), (f, _) in zip(many, few))
    per_object_kb = statistics.median((rm - rf) / objects for (_, rm), (_, rf) in zip(many, few))
    ratio = statistics.median(m / f for (m, _), (f, _) in zip(many, few) if f)
    print("%s: per added object %.1f us of the start and %.2f kB resident; start with them / without: %.2f x"
          % (tag, per_object_us, per_object_kb, ratio))
PYEOF
