#!/usr/bin/env bash
# Fuzzes what libZT_BACnetServer takes from outside: every ZT_BACnetServer/tests/fuzz/fuzz_*.cpp (the trend logs'
# record files read at start-up, a peer's ReadRange as the daemon answers it, the daemon's own WriteProperty path
# into the objects it serves, the client engine's reply paths as the stack delivers acks, errors, rejects, aborts and
# COV notifications). Builds them once as libFuzzer targets with clang 14
# (AddressSanitizer, UndefinedBehaviorSanitizer, leak checks) against the server and the libraries it stands on as
# the test build made them, instrumented for coverage, seeds each from ZT_BACnetServer/tests/fuzz/seeds/<target> and
# runs each for a bounded time. Exits non-zero when a target does not build or reports a crash, a leak, a
# sanitizer finding or a broken promise.
#
# ZT_FUZZ_SECONDS (default 15): run time of one target. ZT_FUZZ_JOBS (default 3): compilations and targets at once.
# ZT_FUZZ_BACNET_SERVER_DIR (default build/fuzz-bacnet-server): objects, targets, corpora, artifacts and logs.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
FUZZ=$ROOT/ZT_BACnetServer/tests/fuzz
OUT=${ZT_FUZZ_BACNET_SERVER_DIR:-$ROOT/build/fuzz-bacnet-server}
SECONDS_PER_TARGET=${ZT_FUZZ_SECONDS:-15}
JOBS=${ZT_FUZZ_JOBS:-3}
CXX=${ZT_FUZZ_CXX:-clang++-14}

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz-bacnet-server: $CXX not found (scripts/install-deps.sh installs clang)"
  exit 1
fi
LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then LAUNCHER=ccache; fi
shopt -s nullglob
TARGETS=("$FUZZ"/fuzz_*.cpp)

START=$(date +%s)
rm -rf "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"
mkdir -p "$OUT/obj" "$OUT/bin" "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"

export CXX LAUNCHER OUT ROOT JOBS
. "$ROOT/scripts/fuzz-run.sh"
fuzz_library_cxxflags

# The code under test comes from the libraries of the test build, instrumented for coverage.
fuzz_test_build_libraries ZT_BACnetServer ZT_BACnet ZT_Utility ZT_Peripherals bacnet_stack bacnet_stack_net \
  ZT_BusyThreadPool zt_mbus || exit 1
SOURCES=("$ROOT/tests/support/database/TestSupport.cpp")
LIBS="$FUZZ_TEST_LIBS -lPocoNetSSL -lPocoCrypto -lPocoDataSQLite -lPocoData -lPocoJSON -lPocoXML -lPocoUtil -lPocoNet \
-lPocoFoundation -lsqlite3 -lpthread"
build_fuzz_targets libbacnet_server_fuzz.a "$LIBS" "${SOURCES[@]}" -- "${TARGETS[@]}" || exit 1
BUILT=$(date +%s)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp"
export SECONDS_PER_TARGET FUZZ

run_target() {
  run_fuzz_target "$1" 4096 "$FUZZ/seeds/$1"
}
export -f run_target

status=0
for target in "${TARGETS[@]}"; do
  basename "$target" .cpp
done | xargs -P "$JOBS" -I{} bash -c 'run_target {}' || status=1

END=$(date +%s)
echo "fuzz-bacnet-server: ${#TARGETS[@]} targets, build $((BUILT-START))s, runs $((END-BUILT))s"
exit $status
