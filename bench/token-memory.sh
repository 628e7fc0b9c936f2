#!/usr/bin/env bash
# The daemon's resident memory while clients do nothing but ask its token endpoint for tokens: ROUNDS rounds, in
# each of which every one of CLIENTS addresses (10.9.9.1 up, on the namespace's loopback) sends one password-grant
# request over a TLS connection of its own. After every round the daemon's VmRSS is printed with the number of
# requests so far and how many got a token; a memory that is bounded levels off, a leak grows with the requests.
# Figures only: nothing here passes or fails.
#
#   bench/token-memory.sh [ROUNDS] [CLIENTS] [MODE]   (40 rounds, 200 clients, MODE token)
#
# MODE read sends a GET of the demo's /index.html over the same fresh TLS connections instead, as the baseline.
#
# ZT_BENCH_BUILD_DIR (default build/release) is configured as a Release build and its daemon built, unless
# ZT_BENCH_SKIP_BUILD=1 takes the daemon found there.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench-common.sh
. bench/bench-common.sh
bench_enter_namespace "$0" "$@"
ROOT=$(pwd)
ROUNDS=${1:-40}
CLIENTS=${2:-200}
MODE=${3:-token}
BUILD=${ZT_BENCH_BUILD_DIR:-$ROOT/build/release}
PASSWORD=bench-token-memory

bench_build_daemon "$BUILD"
bench_scratch
for i in $(seq "$CLIENTS"); do ip addr add "10.9.$((i / 250)).$((i % 250 + 1))/16" dev lo 2>/dev/null || true; done

HTTP_PORT=$(free_port)
HTTPS_PORT=$(free_port)
bench_prepare_demo "$BUILD/bin/Tovak"
bench_link_daemon
bench_start_daemon "$WORK/tovak.log" env BACNET_IP_PORT="$(free_port)" "$TOVAK"
DAEMON_PID=$!
bench_wait_for "http://127.0.0.1:$HTTP_PORT/index.html"

echo "token-memory: $ROUNDS rounds of one $MODE request from each of $CLIENTS addresses"
python3 - "$HTTPS_PORT" "$PASSWORD" "$ROUNDS" "$CLIENTS" "$DAEMON_PID" "$MODE" <<'EOF'
import http.client, ssl, sys, time
port, password, rounds, clients, pid, mode = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6]
context = ssl.create_default_context()
context.check_hostname = False
context.verify_mode = ssl.CERT_NONE
body = "grant_type=password&username=demo&password=" + password
def rss_kb():
    with open("/proc/%s/status" % pid) as status:
        return int(next(line for line in status if line.startswith("VmRSS:")).split()[1])
sent = granted = 0
print("%8s %8s %10s" % ("requests", "answered", "VmRSS_kB"))
print("%8d %8d %10d" % (sent, granted, rss_kb()))
for round in range(rounds):
    for i in range(1, clients + 1):
        source = "10.9.%d.%d" % (i // 250, i % 250 + 1)
        connection = http.client.HTTPSConnection("127.0.0.1", port, context=context, source_address=(source, 0), timeout=10)
        try:
            if mode == "read":
                connection.request("GET", "/index.html")
                answer = connection.getresponse()
                granted += answer.status == 200 and len(answer.read()) > 0
            else:
                connection.request("POST", "/bacnetws/.auth/int/token", body, {"Content-Type": "application/x-www-form-urlencoded"})
                answer = connection.getresponse()
                granted += b"access_token" in answer.read()
        except OSError:
            pass
        finally:
            connection.close()
        sent += 1
    print("%8d %8d %10d" % (sent, granted, rss_kb()), flush=True)
EOF
