#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test through ctest and prints a summary. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
START=$(date +%s)

scripts/install-deps.sh

BUILD=${ZT_TEST_BUILD_DIR:-$ROOT/build/asan}
JOBS=${ZT_JOBS:-$(nproc)}
# The fuzz stages are bounded smoke runs; on a machine of two cores or fewer they get half their time each.
if [ "$JOBS" -le 2 ]; then export ZT_FUZZ_TIME_PERCENT=${ZT_FUZZ_TIME_PERCENT:-50}; fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=ON -DZT_BUILD_BENCH=ON
cmake --build "$BUILD" -j "$JOBS"
BUILT=$(date +%s)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/scripts/lsan.supp}

# ctest starts the tests it knows to be long first, so that none of them is left running alone at the end. A build
# directory that has run the tests keeps its own figures; a fresh one starts from those of an earlier run.
if [ ! -s "$BUILD/Testing/Temporary/CTestCostData.txt" ]; then
  mkdir -p "$BUILD/Testing/Temporary"
  cp scripts/ctest-costs.txt "$BUILD/Testing/Temporary/CTestCostData.txt"
fi

# Most tests wait (for a peer, a timer, a child process) far more than they compute: on two cores ctest -j2 left
# the cores idle more than half the time. A machine of two cores or fewer runs twice as many tests as it has cores.
TEST_JOBS=$JOBS
if [ "$JOBS" -le 2 ]; then TEST_JOBS=$((JOBS * 2)); fi

status=0
( cd "$BUILD" && ctest --output-on-failure -j "$TEST_JOBS" --timeout 600 ) || status=$?

# Extra stages (thread-sanitizer run, fuzzers, peers) register themselves as scripts/test.d/*.sh.
if [ -d scripts/test.d ]; then
  for stage in scripts/test.d/*.sh; do
    [ -e "$stage" ] || continue
    echo "=== stage $(basename "$stage")"
    bash "$stage" || { echo "stage $(basename "$stage") FAILED"; status=1; }
  done
fi

END=$(date +%s)
echo "=== summary: build $((BUILT-START))s, tests $((END-BUILT))s, total $((END-START))s"
if [ $status -eq 0 ]; then echo "=== ALL TESTS PASSED"; else echo "=== TESTS FAILED"; fi
exit $status
