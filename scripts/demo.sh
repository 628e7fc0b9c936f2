#!/usr/bin/env bash
# Installs what is missing, builds the daemon and runs it in the foreground on a demo home under var/demo/:
# a database revised from db/dbRevisions.sql plus the demo rows of db/demo.sql (an active controller with its
# BACnet device 4242 and a few objects, a 1-Wire bus whose temperature sensor Analog Input 1 serves, its start-up
# modules and its watchdog). The 1-Wire bus is an OWFS server with simulated devices (owserver --fake) on a free
# loopback port, started here and stopped with the daemon. Ctrl-C stops both in order.
#
# The demo is reached from this machine alone: BACnet/IP on the interface and UDP port that BACNET_IFACE and
# BACNET_IP_PORT name (lo and 47808 when they are not set), the web service's HTTP and HTTPS listeners on the
# address that ZT_DEMO_WEB_ADDRESS names (127.0.0.1 when it is not set). BACNET_IFACE=eth0 and
# ZT_DEMO_WEB_ADDRESS=0.0.0.0 open them to that network, with the demo's published passwords.
#
#   scripts/demo.sh                 install, build, prepare and run
#   scripts/demo.sh --prepare-only  install, build and prepare the demo home, then stop
#
# ZT_DEMO_DIR (default var/demo) places the demo home elsewhere; ZT_DEMO_TOVAK names a daemon binary that is
# already built, which skips the installation and the build (the benchmark prepares its demo home that way).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

PREPARE_ONLY=0
case "${1:-}" in
  "") ;;
  --prepare-only) PREPARE_ONLY=1 ;;
  *) echo "usage: scripts/demo.sh [--prepare-only]" >&2; exit 2 ;;
esac

if [ -n "${ZT_DEMO_TOVAK:-}" ]; then
  TOVAK=$ZT_DEMO_TOVAK
else
  scripts/install-deps.sh
  BUILD=${ZT_DEMO_BUILD_DIR:-$ROOT/build/demo}
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCH=OFF
  cmake --build "$BUILD" --target Tovak -j "${ZT_JOBS:-$(nproc)}"
  TOVAK=$BUILD/bin/Tovak
fi

# The daemon's directories, each named by its environment variable.
DEMO=${ZT_DEMO_DIR:-$ROOT/var/demo}
BACNET_IFACE=${BACNET_IFACE:-lo}
WEB_ADDRESS=${ZT_DEMO_WEB_ADDRESS:-127.0.0.1}
# A value as a single-quoted shell word, for env.sh.
quoted() {
  printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}
# jaws/ below the database directory keeps the texts that clients post to /bacnetws/jaws.
mkdir -p "$DEMO/home" "$DEMO/db/jaws" "$DEMO/scripts" "$DEMO/tl" "$DEMO/lorawan"
cp db/dbRevisions.sql "$DEMO/home/dbRevisions.sql"
# Kept in env.sh of the demo home, so that a run of the daemon on a prepared home can source them. As on a
# board, TOVAK_SCRIPTS ends with "/": the daemon puts file names right after it (its signing key among them).
cat > "$DEMO/env.sh" <<EOF
export TOVAK_HOME='$DEMO/home'
export TOVAK_DB='$DEMO/db'
export TOVAK_SCRIPTS='$DEMO/scripts/'
export TOVAK_TL='$DEMO/tl'
export LORAWAN_SERVER_DB='$DEMO/lorawan'
export LORAWAN_SERVER_HOME='$DEMO/lorawan'
export LORAWAN_SERVER_SERVICE=tovak-lorawan-server.service
export BACNET_IFACE=$(quoted "$BACNET_IFACE")
export TOVAK_WEB_ADDRESS=$(quoted "$WEB_ADDRESS")
EOF
if [ -n "${BACNET_IP_PORT:-}" ]; then
  echo "export BACNET_IP_PORT=$(quoted "$BACNET_IP_PORT")" >> "$DEMO/env.sh"
fi
# The system area's board below the demo, with stand-ins for the programs that would act on this machine.
scripts/demo-board.sh "$DEMO" >> "$DEMO/env.sh"
# shellcheck source=/dev/null
. "$DEMO/env.sh"

# The LoRaWAN network server is no part of the demo; its database is built from the tables the web service
# expects of it (db/tovak-lorawan-server.sql) and a few gateways, profiles and devices, afresh every time.
rm -f "$DEMO/lorawan/tovak-lorawan-server.db"
cat db/tovak-lorawan-server.sql db/tovak-lorawan-server-demo.sql | sqlite3 "$DEMO/lorawan/tovak-lorawan-server.db"

# A fresh database every time: the daemon revises it on a first, short run (it finds no controller yet and
# starts no worker), then the demo rows go in.
rm -f "$DEMO/db/Tovak.db" "$DEMO/db/Tovak.db-wal" "$DEMO/db/Tovak.db-shm"
echo "demo: revising a fresh database (log in $DEMO/prepare.log)"
"$TOVAK" > "$DEMO/prepare.log" 2>&1 &
pid=$!
# The daemon takes a termination request in order once its main thread waits for it.
for _ in $(seq 1200); do
  if grep -q sigtimedwait "/proc/$pid/wchan" 2>/dev/null || ! kill -0 "$pid" 2>/dev/null; then break; fi
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "demo: preparing the database failed with exit code $status; see $DEMO/prepare.log"
  exit 1
fi
sqlite3 -bail "$DEMO/db/Tovak.db" < db/demo.sql

# --- Web service: HTTP and HTTPS on unprivileged ports, a self-signed certificate, a demo page and a user.
WEB_HTTP_PORT=${ZT_DEMO_HTTP_PORT:-8080}
WEB_HTTPS_PORT=${ZT_DEMO_HTTPS_PORT:-8443}
WEB_PASSWORD=${ZT_DEMO_WEB_PASSWORD:-demo-password}
mkdir -p "$DEMO/www" "$DEMO/tls"
# The files a board's web root holds (the report pages' stylesheet among them), and the demo's own page.
cp -R Tovak/www/. "$DEMO/www/"
cp scripts/demo-web/index.html "$DEMO/www/index.html"
if [ ! -s "$DEMO/tls/key.pem" ] || [ ! -s "$DEMO/tls/cert.pem" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 365 -subj "/CN=localhost" \
    -keyout "$DEMO/tls/key.pem" -out "$DEMO/tls/cert.pem" 2>/dev/null
  chmod 600 "$DEMO/tls/key.pem"
fi
echo "export TOVAK_WEB_ROOT='$DEMO/www'" >> "$DEMO/env.sh"
export TOVAK_WEB_ROOT="$DEMO/www"
# The password is stored as given; the web server keeps only its salted hash from its first start on.
sqlite3 -bail "$DEMO/db/Tovak.db" <<SQL
UPDATE tk_http SET use_http=1, http_port=$WEB_HTTP_PORT, use_https=1, https_port=$WEB_HTTPS_PORT,
  ssl_private_key_file='$DEMO/tls/key.pem', ssl_certificate_file='$DEMO/tls/cert.pem';
UPDATE tk_auth_general SET dev_uuid='demo-device';
UPDATE tk_auth_int SET active=1, user='demo', pass='$WEB_PASSWORD', duration=3600;
SQL
# --- end of the web service's part
# The 1-Wire bus: owserver with one simulated temperature sensor (family 28) on a free loopback port; its
# readings are made up on every read. The bus row and the sensor's device row get the address and the 1-Wire id
# (owserver --fake gives its sensor the same id at every start, so that a server started later by hand serves it).
OWSERVER_PID=
stop_owserver() {
  if [ -n "$OWSERVER_PID" ]; then
    kill -TERM "$OWSERVER_PID" 2>/dev/null || true
    wait "$OWSERVER_PID" 2>/dev/null || true
    OWSERVER_PID=
  fi
}
trap stop_owserver EXIT
free_loopback_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}
SENSOR=
for _ in 1 2 3; do
  OW_ADDRESS=127.0.0.1:$(free_loopback_port)
  owserver --fake=28 -p "$OW_ADDRESS" --foreground --error_level=0 > "$DEMO/owserver.log" 2>&1 &
  OWSERVER_PID=$!
  for _ in $(seq 100); do
    SENSOR=$(owdir -s "$OW_ADDRESS" 2>/dev/null | grep -m1 -o '28\.[0-9A-F]*' || true)
    if [ -n "$SENSOR" ] || ! kill -0 "$OWSERVER_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ -n "$SENSOR" ]; then break; fi
  stop_owserver
done
if [ -z "$SENSOR" ]; then
  echo "demo: owserver --fake did not start; see $DEMO/owserver.log"
  exit 1
fi
sqlite3 -bail "$DEMO/db/Tovak.db" \
  "UPDATE dv_x_property_value SET value = '$OW_ADDRESS' WHERE id_dv_x_property = 4 AND id_dv_bus = 2;" \
  "UPDATE dv_x_property_value SET value = '$SENSOR' WHERE id_dv_x_property = 52 AND id_dv_device = 1;"

# The database is the daemon's alone while it runs: its log is read over REST.
LOG_URL="https://localhost:$WEB_HTTPS_PORT/bacnetws/tovak-system/logs/logs?alt=json&sequence-gt=0&max-results=100"
if [ "$PREPARE_ONLY" -eq 1 ]; then
  stop_owserver
  cat <<EOF
demo: prepared $DEMO; run the daemon there with its variables from $DEMO/env.sh
demo: its 1-Wire sensor reads nothing until an OWFS server serves the bus (the full run starts one); before the daemon, start:
demo:   owserver --fake=28 -p $OW_ADDRESS --foreground &
EOF
  exit 0
fi

cat <<EOF
demo: running Tovak in the foreground on $DEMO (Ctrl-C stops it in order).
demo: BACnet/IP device 4242 on interface $BACNET_IFACE, UDP port ${BACNET_IP_PORT:-47808}.
demo: Analog Input 1 "Room temperature" follows the simulated 1-Wire sensor $SENSOR of owserver on $OW_ADDRESS.
demo: web page https://localhost:$WEB_HTTPS_PORT/index.html (self-signed certificate; web listeners on $WEB_ADDRESS), user demo, password $WEB_PASSWORD
demo: a token:  curl -sk https://localhost:$WEB_HTTPS_PORT/bacnetws/.auth/int/token -d 'grant_type=password&username=demo&password=$WEB_PASSWORD'
demo: its log entries, with that token:  curl -sk '$LOG_URL' -H "Authorization: Bearer \$TOKEN"
demo: (the database is the daemon's alone while it runs; after a stop:  sqlite3 $DEMO/db/Tovak.db "SELECT a.ts, a.id_lg_log_def, b.text FROM lg_log a, lg_log_def b WHERE a.id_lg_log_def = b.id_lg_log_def")
EOF
# The daemon runs as a child, so that owserver ends with it. Ctrl-C reaches the script (a child started in the
# background ignores it), which asks the daemon to stop in order and waits for it.
"$TOVAK" &
TOVAK_PID=$!
trap 'kill -TERM "$TOVAK_PID" 2>/dev/null || true' INT TERM
status=0
while kill -0 "$TOVAK_PID" 2>/dev/null; do
  status=0
  wait "$TOVAK_PID" || status=$?
done
exit "$status"
