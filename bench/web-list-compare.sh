#!/usr/bin/env bash
# The list reads of the configuration areas measured beside what bounds them, in the same run:
#   (a) HTTP load with wrk at 16 connections on the bare Poco HTTP server of bench/web_bare_server.cpp (the same
#       thread pool and server parameters, a fixed body), and on Tovak with the demo configuration answering
#       with a bearer token: the own device's present value (GET /bacnetws/.bacnet/.local/.this/analog-value,1/
#       present-value?alt=json), the one-row device list (GET /bacnetws/bacnet-configs/devices?alt=json) and the
#       catalogue's vendor list; each daemon rate as a share of the bare server's and of the present value's;
#   (b) the cost of one row of a list: the object list of the demo device with 1,000 analog values added, read
#       whole and read filtered to one object, one request at a time; the difference of the two times per
#       request over the rows between them; and the whole list's time per request as a multiple of the time of
#       a static file of the web root that holds the same bytes, read the same way.
# Everything runs in a private network namespace of its own (unshare -n) on its loopback, and is measured in
# turn, round after round; the medians of the rounds are reported. Figures only: nothing passes or fails on a time.
#
#   bench/web-list-compare.sh [SECONDS [ROUNDS]]   SECONDS per measurement (3), ROUNDS of all of them (3)
#
# ZT_BENCH_BUILD_DIR (default build/release) is configured as a Release build with the benchmarks and built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench-common.sh
. bench/bench-common.sh
bench_begin "$0" "$@"
SECONDS_EACH=${1:-3}
ROUNDS=${2:-3}
HTTP_PORT=8080
HTTPS_PORT=8443
PASSWORD=bench-password
ADDED_OBJECTS=1000
PRESENT_VALUE="/bacnetws/.bacnet/.local/.this/analog-value,1/present-value?alt=json"
DEVICES="/bacnetws/bacnet-configs/devices?alt=json"
VENDORS="/bacnetws/peripherals/vendors?alt=json"
OBJECTS="/bacnetws/bacnet-configs/objects?alt=json"
ONE_OBJECT="/bacnetws/bacnet-configs/objects?alt=json&filter=object-instance-nr%20eq%204242"

bench_build web_bare_server Tovak

bench_scratch

BARE_PORT=8081
"$BUILD/bin/web_bare_server" --port "$BARE_PORT" > "$WORK/bare.log" 2>&1 &
PIDS+=($!)

bench_link_daemon
bench_prepare_demo "$TOVAK"
bench_open_reads
# The added analog values make the object list long.
sqlite3 "$WORK/demo/db/Tovak.db" "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1000 + $ADDED_OBJECTS - 1)
  INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr, cov_enabled, enabled)
  SELECT 1, 2, i, 0, 1 FROM n;"
ROWS=$(sqlite3 "$WORK/demo/db/Tovak.db" "SELECT count(*) FROM bn_device_object")
bench_start_daemon "$WORK/tovak.log" env BACNET_IFACE=lo "$TOVAK"

bench_wait_for "http://127.0.0.1:$BARE_PORT/"
bench_wait_for "http://127.0.0.1:$HTTP_PORT/index.html"
# The static file with the bytes of the object list.
curl -s -H "$AUTH" "http://127.0.0.1:$HTTP_PORT$OBJECTS" -o "$WORK/demo/www/object-list.json"
STATIC="/object-list.json"
for path in "$PRESENT_VALUE" "$DEVICES" "$ONE_OBJECT" "$STATIC"; do
  status=$(curl -s -o /dev/null -w '%{http_code}' -H "$AUTH" "http://127.0.0.1:$HTTP_PORT$path")
  echo "web-list-compare: $path answers $status"
done

for round in $(seq "$ROUNDS"); do
  echo "$round bare $(bench_wrk_figures 2 16 "http://127.0.0.1:$BARE_PORT/")" >> "$WORK/figures"
  echo "$round value $(bench_wrk_figures 2 16 "http://127.0.0.1:$HTTP_PORT$PRESENT_VALUE")" >> "$WORK/figures"
  echo "$round devices $(bench_wrk_figures 2 16 "http://127.0.0.1:$HTTP_PORT$DEVICES")" >> "$WORK/figures"
  echo "$round vendors $(bench_wrk_figures 2 16 "http://127.0.0.1:$HTTP_PORT$VENDORS")" >> "$WORK/figures"
  echo "$round objects $(bench_wrk_figures 1 1 "http://127.0.0.1:$HTTP_PORT$OBJECTS")" >> "$WORK/figures"
  echo "$round one-object $(bench_wrk_figures 1 1 "http://127.0.0.1:$HTTP_PORT$ONE_OBJECT")" >> "$WORK/figures"
  echo "$round static $(bench_wrk_figures 1 1 "http://127.0.0.1:$HTTP_PORT$STATIC")" >> "$WORK/figures"
done

python3 - "$WORK/figures" "$ROUNDS" "$SECONDS_EACH" "$ROWS" "$(stat -c %s "$WORK/demo/www/object-list.json")" <<'PYEOF'
import json, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    rnd, what, figures = line.split(" ", 2)
    runs.setdefault(what, []).append(json.loads(figures))
rows = int(sys.argv[4])
def median(what, field):
    return statistics.median(run[field] for run in runs[what])
def share(what, of):
    return statistics.median(100.0 * a["rate"] / b["rate"] for a, b in zip(runs[what], runs[of]) if b["rate"])
print("web-list-compare: median of %s rounds of %s s each" % (sys.argv[2], sys.argv[3]))
print("bare Poco server, 16 connections: %.0f requests/s, p99 %.2f ms" % (median("bare", "rate"), median("bare", "p99_ms")))
print("own present value, 16 connections: %.0f requests/s (%.0f %% of the bare server), p99 %.2f ms"
      % (median("value", "rate"), share("value", "bare"), median("value", "p99_ms")))
for what, label in (("devices", "device list (one row)"), ("vendors", "vendor list (demo catalogue)")):
    print("%s, 16 connections: %.0f requests/s (%.0f %% of the bare server, %.0f %% of the present value), "
          "p99 %.2f ms, non-2xx %d" % (label, median(what, "rate"), share(what, "bare"), share(what, "value"),
          median(what, "p99_ms"), sum(run["non_2xx"] for run in runs[what])))
per_row = statistics.median((1e6 / a["rate"] - 1e6 / b["rate"]) / (rows - 1)
                            for a, b in zip(runs["objects"], runs["one-object"]) if a["rate"] and b["rate"])
print("object list of %d rows, 1 connection: %.0f requests/s, p99 %.2f ms; filtered to one row: %.0f requests/s"
      % (rows, median("objects", "rate"), median("objects", "p99_ms"), median("one-object", "rate")))
print("cost of one row of a list: %.1f us" % per_row)
print("object list of %d rows / static file of its %s bytes, 1 connection: %.2f x (%.2f ms against %.2f ms a request)"
      % (rows, sys.argv[5], share("static", "objects") / 100.0, 1e3 / median("objects", "rate"), 1e3 / median("static", "rate")))
PYEOF
