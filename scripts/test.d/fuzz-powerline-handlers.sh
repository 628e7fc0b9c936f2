#!/usr/bin/env bash
# Fuzzes what reaches the power-line bus managers from the line: builds
# ZT_Peripherals/tests/fuzz/fuzz_powerline_handlers.cpp (the master's receive path, the slave's frame handler
# and the clock message of the slave's upper layer) as a libFuzzer target with clang 14 (AddressSanitizer,
# UndefinedBehaviorSanitizer, leak checks) against the peripheral and utility libraries of the test build, seeds it
# from ZT_Peripherals/tests/fuzz/seeds/fuzz_powerline_handlers and runs it for a bounded time. The managers read
# their rows from a temporary database revised from db/dbRevisions.sql. Exits non-zero when the target does not
# build or reports a crash, a leak, a sanitizer finding or a broken promise of the handlers.
#
# ZT_FUZZ_HANDLERS_SECONDS (default 5): run time. ZT_FUZZ_JOBS (default 3): compilations at once.
# ZT_FUZZ_HANDLERS_DIR (default build/fuzz-powerline-handlers): objects, target, corpus, artifacts and logs.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
OUT=${ZT_FUZZ_HANDLERS_DIR:-$ROOT/build/fuzz-powerline-handlers}
SECONDS_PER_TARGET=${ZT_FUZZ_HANDLERS_SECONDS:-5}
JOBS=${ZT_FUZZ_JOBS:-3}
CXX=${ZT_FUZZ_CXX:-clang++-14}

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz-powerline-handlers: $CXX not found (scripts/install-deps.sh installs clang)"
  exit 1
fi
LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then LAUNCHER=ccache; fi

START=$(date +%s)
rm -rf "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"
mkdir -p "$OUT/obj" "$OUT/bin" "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"

export CXX LAUNCHER OUT ROOT JOBS
. "$ROOT/scripts/fuzz-run.sh"
fuzz_library_cxxflags

# The power-line managers, the bus base, the entities and the utility library come from the libraries of the test
# build, instrumented for coverage.
fuzz_test_build_libraries ZT_Peripherals ZT_Utility ZT_BusyThreadPool || exit 1
SOURCES=("$ROOT/tests/support/database/TestSupport.cpp")
LIBS="$FUZZ_TEST_LIBS -lPocoDataSQLite -lPocoData -lPocoJSON -lPocoXML -lPocoUtil -lPocoNet -lPocoFoundation -lsqlite3 -lpthread"
build_fuzz_targets libpowerline_fuzz.a "$LIBS" "${SOURCES[@]}" -- "$ROOT/ZT_Peripherals/tests/fuzz/fuzz_powerline_handlers.cpp" \
  || exit 1
BUILT=$(date +%s)

export SECONDS_PER_TARGET
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
run_fuzz_target fuzz_powerline_handlers 4096 "$ROOT/ZT_Peripherals/tests/fuzz/seeds/fuzz_powerline_handlers" || status=1
echo "fuzz-powerline-handlers: build $((BUILT-START))s, run $(($(date +%s)-BUILT))s"
exit $status
