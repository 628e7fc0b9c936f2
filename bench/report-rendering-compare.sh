#!/usr/bin/env bash
# A rendered report measured beside the BACnet reads it is made of, in the same run: a report of 50 rows x 4
# columns, every row the remote device of tests/peers/bacnet-js-tree-device.js (@bacnet-js/client on 127.0.0.2),
# rendered by Tovak on the demo configuration (GET /bacnetws/reports/reports/bench?alt=json, one at a time), beside
# 50 ReadPropertyMultiple requests of the same properties (the device's name, the four cells and the units of the
# present value) sent one after the other to the same device by @bacnet-js/client
# (tests/peers/bacnet-js-rpm-client.js). The ratio of the two is what the daemon adds to the reads.
# Everything runs in a private network namespace of its own (unshare -n) on its loopback, and is measured in turn,
# round after round; the medians of the rounds are reported. Figures only: nothing passes or fails on a time.
#
#   bench/report-rendering-compare.sh [RENDERINGS [ROUNDS]]   RENDERINGS per round (10), ROUNDS (3)
#
# ZT_BENCH_BUILD_DIR (default build/release) is configured as a Release build and its daemon built; with
# ZT_BENCH_SKIP_BUILD=1 the daemon found there is used as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench-common.sh
. bench/bench-common.sh
bench_begin "$0" "$@"
RENDERINGS=${1:-10}
ROUNDS=${2:-3}
BACNET_PORT=47808
HTTP_PORT=8080
HTTPS_PORT=8443
PASSWORD=bench-password
PEER_DEVICE=1234
ROWS=50
# The cells of a row: Analog Value 1's present value (read with its units), name and units, Analog Value 3's value.
CELLS=("2,1,85" "2,1,77" "2,1,117" "2,3,85")

bench_build_daemon "$BUILD"
bench_install_peers

bench_scratch

bench_start_tree_peer

bench_link_daemon
bench_prepare_demo "$TOVAK"
bench_open_reads
# The report: rows 1001.., columns 1001.., one lookup per cell
# (1001.. in row order).
{
  echo "INSERT INTO rp_report (id_rp_report, key_identifier, type, name, include_units) VALUES (100, 'bench', 0, 'Bench', 1);"
  for column in "${!CELLS[@]}"; do
    echo "INSERT INTO rp_report_column (id_rp_report_column, id_rp_report, name, sort_order)
      VALUES ($((1001 + column)), 100, 'Cell $column', $column);"
  done
  for row in $(seq 0 $((ROWS - 1))); do
    echo "INSERT INTO rp_report_row (id_rp_report_row, id_rp_report, key_identifier, sort_order)
      VALUES ($((1001 + row)), 100, '$PEER_DEVICE', $row);"
    for column in "${!CELLS[@]}"; do
      echo "INSERT INTO rp_report_lookup (id_rp_report_lookup, id_rp_report_row, id_rp_report_column, key_identifier)
        VALUES ($((1001 + row * 4 + column)), $((1001 + row)), $((1001 + column)), '${CELLS[$column]}');"
    done
  done
} | sqlite3 "$WORK/demo/db/Tovak.db"
bench_start_daemon "$WORK/tovak.log" env BACNET_IFACE=lo BACNET_IP_PORT="$BACNET_PORT" "$TOVAK"

bench_wait_for "http://127.0.0.1:$HTTP_PORT/index.html"
URL="http://127.0.0.1:$HTTP_PORT/bacnetws/reports/reports/bench?alt=json"
render() {
  curl -s -o "$WORK/report.json" -w '%{http_code} %{time_total}\n' -H "$AUTH" "$URL"
}
# A first rendering binds the device's address; its cells show what the report holds (the last row: the rows of
# one device share their name in JSON, and the last one stays).
read -r status _ < <(render)
[ "$status" = 200 ] || { echo "report-rendering-compare: the rendering answers $status"; exit 1; }
python3 - "$WORK/report.json" <<'PYEOF'
import json, sys
def named(node, found):
    if isinstance(node, dict):
        for k, v in node.items():
            if isinstance(v, str): found[k] = v
            else: named(v, found)
    elif isinstance(node, list):
        for v in node: named(v, found)
    return found
cells = named(json.load(open(sys.argv[1])), {})
print("report-rendering-compare: the last row reads %s: %s" % (cells.get("1234,8,77"), [cells.get(str(k)) for k in range(1197, 1201)]))
PYEOF

for round in $(seq "$ROUNDS"); do
  for _ in $(seq "$RENDERINGS"); do
    read -r status seconds < <(render)
    echo "$round render $status $seconds" >> "$WORK/figures"
  done
  client=$(node tests/peers/bacnet-js-rpm-client.js "127.0.0.2:$BACNET_PORT" "$ROWS" "8,$PEER_DEVICE,77" "${CELLS[@]}")
  echo "$client" | grep -q '^done ok' || { echo "$client"; echo "report-rendering-compare: the client failed"; exit 1; }
  echo "$round direct 200 $(echo "$client" | sed -n 's/^elapsed //p' | awk '{print $1 / 1000}')" >> "$WORK/figures"
done

python3 - "$WORK/figures" "$ROUNDS" "$RENDERINGS" "$ROWS" <<'PYEOF'
import statistics, sys
rounds = {}
for line in open(sys.argv[1]):
    number, what, status, seconds = line.split()
    if status != "200":
        sys.exit("report-rendering-compare: a rendering answered %s" % status)
    rounds.setdefault(number, {}).setdefault(what, []).append(float(seconds) * 1000)
render = statistics.median(statistics.median(r["render"]) for r in rounds.values())
direct = statistics.median(r["direct"][0] for r in rounds.values())
print("report-rendering-compare: %s rounds, %s renderings each, %s rows x 4 columns" % (sys.argv[2], sys.argv[3], sys.argv[4]))
print("one rendering through the daemon (median): %.1f ms" % render)
print("%s direct ReadPropertyMultiple by @bacnet-js/client, one after the other: %.1f ms" % (sys.argv[4], direct))
print("ratio rendering / direct reads: %.2f" % (render / direct))
PYEOF
