#!/usr/bin/env bash
# The trend-log pusher's upload of a remote trend log through the daemon, from end to end: the daemon on the demo
# configuration (scripts/demo.sh --prepare-only) runs one pusher (app 500, FTP, JSON, gzip-compressed) whose stored
# list names Trend Log 1 of a remote device, tests/peers/bacnet-js-trendlog-device.js (@bacnet-js/client) holding
# RECORDS records (100,000) and answering each ReadRange with at most PER_ANSWER of them (50, about what fits into
# one unsegmented answer of 1476 octets). At the next minute boundary the pusher streams the whole log page by page
# onto the data connection of pyftpdlib (ZT_BACnetApps/tests/ftp_receiver.py). Figures:
#   - records uploaded per second: the records of the stored document over the time from the pusher's
#     "StreamAll()" line to its "Done Stream Data." line (sampled every 0.1 s);
#   - the daemon's resident memory (VmRSS from /proc) just before the upload, the most seen while it runs, and
#     after it: a streamed upload keeps it flat, whatever the size of the log;
#   - the processor time of the daemon and of the npm device during the upload, which tells which of them bounds
#     the rate.
# Everything runs in a private network namespace of its own (unshare -n). Figures only: nothing passes or fails on
# a time; the script fails only when the upload does not happen or the document misses records.
#
#   bench/trend-log-pusher-upload.sh [RECORDS [PER_ANSWER]]
#
# ZT_BENCH_BUILD_DIR (default build/release) is configured as a Release build and its daemon built; with
# ZT_BENCH_SKIP_BUILD=1 the daemon found there is used as it is (for example build/asan, whose figures are those
# of a sanitised daemon: run it then with ASAN_OPTIONS=quarantine_size_mb=1, or the sanitiser's quarantine of freed
# memory shows as growth).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench-common.sh
. bench/bench-common.sh
bench_enter_namespace "$0" "$@"
ROOT=$(pwd)
RECORDS=${1:-100000}
PER_ANSWER=${2:-50}
BUILD=$(realpath -m "${ZT_BENCH_BUILD_DIR:-$ROOT/build/release}")
BACNET_PORT=47808
FTP_PORT=2121
DEVICE=79

bench_build_daemon "$BUILD"
bench_install_peers

bench_scratch

# Waits up to 30 s until the file holds the text.
wait_for_line() {
  for _ in $(seq 300); do
    if grep -q -- "$2" "$1" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "bench: no \"$2\" in $1:"; tail -20 "$1"
  return 1
}

mkdir -p "$WORK/ftp"
/usr/bin/python3 ZT_BACnetApps/tests/ftp_receiver.py --port "$FTP_PORT" "$WORK/ftp" tl pw-bench > "$WORK/ftp.log" 2>&1 &
PIDS+=($!)
wait_for_line "$WORK/ftp.log" "listening "

TZ=UTC node tests/peers/bacnet-js-trendlog-device.js "$DEVICE" "$BACNET_PORT" "$PER_ANSWER" "$RECORDS" > "$WORK/device.log" 2>&1 &
DEVICE_PID=$!
PIDS+=("$DEVICE_PID")
wait_for_line "$WORK/device.log" "listening "

# The daemon under a name of its own: a Tovak that runs elsewhere on the machine is no second instance of this one.
TOVAK=$WORK/Tovak-bench-$$
ln -s "$BUILD/bin/Tovak" "$TOVAK"
ZT_DEMO_DIR=$WORK/demo ZT_DEMO_TOVAK=$TOVAK scripts/demo.sh --prepare-only > "$WORK/prepare.log" 2>&1 ||
  { cat "$WORK/prepare.log"; echo "bench: preparing the demo home failed"; exit 1; }

# The pusher: parameters of the FTP layout as defaults of app 500 and one instance that starts with the daemon.
# Parameter 86, the stored list, names Trend Log 1 of the device as uploaded up to 2024-06-01 00:00, before its
# first record: BACnetDeviceObjectReference ([0] device, [1] object), then the application-tagged date and time.
LOGGERS=$(printf '0C%08X1C%08XA47C060106B400000000' $(((8 << 22) | DEVICE)) $(((20 << 22) | 1)))
sqlite3 "$WORK/demo/db/Tovak.db" <<SQL
INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (50, 4242, 500, 2, 'PusherBench');
INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, id_bn_app_tag, structure,
  default_value, id_bn_eng_unit) VALUES
  (5000, 50, 5000, 0, 0, 0, 0, NULL, 95), (5001, 50, 5000, 1, 2, 2, 0, '7', 95), (5002, 50, 5000, 2, 7, 7, 0, 'site-7', 95),
  (5003, 50, 5000, 3, 7, 7, 0, 'Site seven', 95), (5004, 50, 5000, 4, 7, 7, 0, 'B', 95), (5005, 50, 5000, 5, 7, 7, 0, 'user', 95),
  (5006, 50, 5000, 6, 9, 9, 0, '1', 95), (5007, 50, 5000, 7, 8, 8, 0, 'true,false', 95), (5008, 50, 5000, 8, 2, 2, 0, '1', 95),
  (5009, 50, 5000, 9, 2, 2, 0, '1', 95), (5010, 50, 5000, 10, 2, 2, 0, '0', 95), (5011, 50, 5000, 11, 2, 2, 0, '0', 95),
  (5012, 50, 5000, 12, 2, 2, 0, '1', 95), (5013, 50, 5000, 13, 9, 9, 0, '0', 95), (5014, 50, 5000, 14, 9, 9, 0, '1', 95),
  (5015, 50, 5000, 15, 7, 7, 0, '127.0.0.1:$FTP_PORT', 95), (5016, 50, 5000, 16, 7, 7, 0, 'tl', 95),
  (5017, 50, 5000, 17, 7, 7, 0, 'pw-bench', 95), (5018, 50, 5000, 18, 7, 7, 0, '', 95), (5019, 50, 5000, 19, 9, 9, 0, '0', 95),
  (5020, 50, 5000, 20, 2, 2, 0, '0', 95), (5086, 50, 5000, 86, 3513, 0, 2, '$LOGGERS', 95),
  (5088, 50, 5000, 88, 0, 0, 0, 'NULL', 95), (5089, 50, 5000, 89, 0, 0, 0, 'NULL', 95);
INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, id_dv_controller, instance_nr, start_at_startup) VALUES (500, 50, 1, 1, 1);
SQL

(
  # shellcheck source=/dev/null
  . "$WORK/demo/env.sh"
  export BACNET_IFACE=lo BACNET_IP_PORT=$BACNET_PORT TZ=UTC
  exec "$TOVAK"
) > "$WORK/daemon.log" 2>&1 &
DAEMON_PID=$!
PIDS+=("$DAEMON_PID")

rss() { awk '/^VmRSS/ {print $2}' "/proc/$DAEMON_PID/status"; }

# The upload starts at the next minute boundary after the pusher's start (at most a minute and a half from here).
for _ in $(seq 1000); do
  if grep -q "TL-PUSHER: StreamAll()" "$WORK/daemon.log"; then break; fi
  kill -0 "$DAEMON_PID" 2>/dev/null || { echo "bench: the daemon ended:"; tail -30 "$WORK/daemon.log"; exit 1; }
  BEFORE=$(rss)
  sleep 0.1
done
grep -q "TL-PUSHER: StreamAll()" "$WORK/daemon.log" || { echo "bench: no upload began:"; tail -30 "$WORK/daemon.log"; exit 1; }
START=$(date +%s.%N)
CPU_DAEMON=$(bench_cpu_ticks "$DAEMON_PID")
CPU_DEVICE=$(bench_cpu_ticks "$DEVICE_PID")
PEAK=$BEFORE
SAMPLES=()
for _ in $(seq 36000); do
  now=$(rss)
  SAMPLES+=("$now")
  [ "$now" -gt "$PEAK" ] && PEAK=$now
  if grep -q -e "TL-PUSHER: Done Stream Data." -e "TL-PUSHER: Shit happened" "$WORK/daemon.log"; then break; fi
  sleep 0.1
done
END=$(date +%s.%N)
CPU_DAEMON=$(($(bench_cpu_ticks "$DAEMON_PID") - CPU_DAEMON))
CPU_DEVICE=$(($(bench_cpu_ticks "$DEVICE_PID") - CPU_DEVICE))
AFTER=$(rss)
grep -q "TL-PUSHER: Done Stream Data." "$WORK/daemon.log" || { echo "bench: the upload failed:"; tail -30 "$WORK/daemon.log"; exit 1; }
wait_for_line "$WORK/daemon.log" "APP TL-Pusher Has finished uploading"

FILE=$(find "$WORK/ftp" -name 'tl_B_*.gz' | head -1)
python3 - "$FILE" "$RECORDS" "$START" "$END" "$BEFORE" "$PEAK" "$AFTER" "${SAMPLES[*]}" "$CPU_DAEMON" "$CPU_DEVICE" "$(getconf CLK_TCK)" <<'PYEOF'
import gzip, json, sys
path, records, start, end, before, peak, after, samples, cpu_daemon, cpu_device, ticks = sys.argv[1:]
text = gzip.open(path, "rt").read()
document = json.loads("{" + text + "}")["bacnet-2-cloud-trend-log"]
# Each page of "tl-data" holds the log's one channel "1" with the page's records under "values" (or a page of
# a single record as "1" directly).
count = 0
for page in document["tl-data"].values():
    channel = page["1"]
    values = channel.get("values", channel)
    count += sum(1 for key in values if key.isdigit())
seconds = float(end) - float(start)
samples = [int(s) for s in samples.split()]
print("trend-log pusher upload through the daemon: %d records in the stored document (of %s), %d pages" % (count, records, len(document["tl-data"])))
print("  upload time (StreamAll to Done, +-0.1 s): %.1f s, %.0f records/s" % (seconds, count / seconds))
print("  daemon VmRSS: before %s kB, peak during the upload %s kB (+%d kB), after %s kB" % (before, peak, int(peak) - int(before), after))
# Flat means: no growth with the records sent so far. The samples at each fifth of the upload show it.
fifths = [samples[min(len(samples) - 1, len(samples) * i // 5)] for i in range(1, 6)] if samples else []
print("  VmRSS at each fifth of the upload: %s kB (%d samples)" % (", ".join(str(s) for s in fifths), len(samples)))
# Which side bounds the rate: the processor time each spent while the upload ran.
print("  processor time during the upload: daemon %.1f s, npm device %.1f s" % (int(cpu_daemon) / int(ticks), int(cpu_device) / int(ticks)))
print("  gzip document: %d octets (%d uncompressed)" % (len(open(path, "rb").read()), len(text)))
if count != int(records):
    sys.exit("bench: the document holds %d records, not %s" % (count, records))
PYEOF
