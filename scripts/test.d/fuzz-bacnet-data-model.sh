#!/usr/bin/env bash
# Fuzzes the BACnet data model (libZT_BACnet): builds every ZT_BACnet/tests/fuzz/fuzz_*.cpp as a libFuzzer target
# with clang 14 (AddressSanitizer, UndefinedBehaviorSanitizer, leak checks) against the libraries of the test build
# (the data model, the utility library, the bus entities it reads and the stack layer), seeds the targets with the
# stack's sample APDUs and the values of ZT_BACnet/tests/fuzz/make_seeds.cpp, and runs each target for a bounded
# time. The targets read the property catalogue from a temporary database revised from db/dbRevisions.sql. Exits
# non-zero when a target does not build or reports a crash, a leak, a sanitizer finding or a broken promise.
#
# ZT_FUZZ_SECONDS (default 15): run time of one target. ZT_FUZZ_JOBS (default 3): compilations and targets at once.
# ZT_FUZZ_MODEL_DIR (default build/fuzz-bacnet-data-model): objects, targets, corpora, artifacts and logs.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
FUZZ=$ROOT/ZT_BACnet/tests/fuzz
OUT=${ZT_FUZZ_MODEL_DIR:-$ROOT/build/fuzz-bacnet-data-model}
SECONDS_PER_TARGET=${ZT_FUZZ_SECONDS:-15}
JOBS=${ZT_FUZZ_JOBS:-3}
CXX=${ZT_FUZZ_CXX:-clang++-14}

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz-bacnet-data-model: $CXX not found (scripts/install-deps.sh installs clang)"
  exit 1
fi
LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then LAUNCHER=ccache; fi
shopt -s nullglob
TARGETS=("$FUZZ"/fuzz_*.cpp)
if ((${#TARGETS[@]} == 0)); then
  echo "fuzz-bacnet-data-model: no fuzz targets"
  exit 0
fi

START=$(date +%s)
rm -rf "$OUT/seeds" "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"
mkdir -p "$OUT/obj" "$OUT/bin" "$OUT/seeds" "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"

export CXX LAUNCHER OUT ROOT JOBS
. "$ROOT/scripts/fuzz-run.sh"
fuzz_library_cxxflags

# The code under test comes from the libraries of the test build, instrumented for coverage; the archive holds
# the few sources of the targets' support.
fuzz_test_build_libraries ZT_BACnet ZT_Utility ZT_Peripherals bacnet_stack || exit 1
SOURCES=(
  "$ROOT/platform/bacnet-stack/tests/support/ServiceSamples.cpp"
  "$ROOT/tests/support/database/TestSupport.cpp"
  "$FUZZ/DataModelFuzzing.cpp"
)
LIBS="$FUZZ_TEST_LIBS -lPocoDataSQLite -lPocoData -lPocoJSON -lPocoXML -lPocoUtil -lPocoNet -lPocoFoundation -lsqlite3 -lpthread"
build_fuzz_targets libdatamodel_fuzz.a "$LIBS" "${SOURCES[@]}" -- "${TARGETS[@]}" || exit 1
$LAUNCHER "$CXX" $CXXFLAGS -fsanitize=fuzzer-no-link "$FUZZ/make_seeds.cpp" "$OUT/libdatamodel_fuzz.a" $LIBS \
  -o "$OUT/bin/make_seeds" 2>>"$OUT/logs/build.log" || { cat "$OUT/logs/build.log"; exit 1; }
ASAN_OPTIONS=detect_leaks=1 "$OUT/bin/make_seeds" "$OUT/seeds"
BUILT=$(date +%s)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp"
export SECONDS_PER_TARGET FUZZ

run_target() {
  run_fuzz_target "$1" 2048 "$OUT/seeds/$1" "$FUZZ/seeds/$1"
}
export -f run_target

status=0
for target in "${TARGETS[@]}"; do
  basename "$target" .cpp
done | xargs -P "$JOBS" -I{} bash -c 'run_target {}' || status=1

END=$(date +%s)
echo "fuzz-bacnet-data-model: ${#TARGETS[@]} targets, build $((BUILT-START))s, runs $((END-BUILT))s"
exit $status
