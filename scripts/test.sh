#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test through ctest and prints a summary. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
START=$(date +%s)

scripts/install-deps.sh

# The fuzz stages link the libraries of this build.
export ZT_TEST_BUILD_DIR=${ZT_TEST_BUILD_DIR:-$ROOT/build/asan}
BUILD=$ZT_TEST_BUILD_DIR
JOBS=${ZT_JOBS:-$(nproc)}
# The fuzz stages are bounded smoke runs; on a machine of two cores or fewer they get half their time each, and
# compile the libraries they fuzz without optimisation, in half the time.
if [ "$JOBS" -le 2 ]; then
  export ZT_FUZZ_TIME_PERCENT=${ZT_FUZZ_TIME_PERCENT:-50}
  export ZT_FUZZ_OPT=${ZT_FUZZ_OPT:--O0}
fi

scripts/configure-test-build.sh "$BUILD"
# On two cores, links and compiler-cache writes left a core idle for a good part of the build: one job more than
# cores keeps both busy.
BUILD_JOBS=$JOBS
if [ "$JOBS" -le 2 ]; then BUILD_JOBS=$((JOBS + 1)); fi
cmake --build "$BUILD" -j "$BUILD_JOBS"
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

# Extra stages (thread-sanitizer run, fuzzers, peers) register themselves as scripts/test.d/*.sh. They compile and
# fuzz, while most tests wait: they run one after the other beside ctest, at a lower priority so that the tests keep
# the cores they want, each with its output in a log printed once ctest is done.
STAGE_LOGS=$BUILD/stage-logs
rm -rf "$STAGE_LOGS"
mkdir -p "$STAGE_LOGS"
run_stages() {
  local stage name rc
  # The stages' precompiled header is made afresh at every run (scripts/fuzz-run.sh).
  rm -rf "$ROOT/build/fuzz-pch"
  for stage in scripts/test.d/*.sh; do
    [ -e "$stage" ] || continue
    name=$(basename "$stage" .sh)
    rc=0
    nice -n 10 bash "$stage" >"$STAGE_LOGS/$name.log" 2>&1 || rc=$?
    echo "$rc" >"$STAGE_LOGS/$name.status"
  done
}
run_stages &
STAGES_PID=$!

status=0
# A shard's output holds every case of the shard: a long one keeps its beginning and its end, where GoogleTest
# lists the failed cases.
( cd "$BUILD" && ctest --output-on-failure --test-output-size-failed 1048576 --test-output-truncation middle \
    -j "$TEST_JOBS" --timeout 600 ) || status=$?
TESTED=$(date +%s)

# A unit or peer executable runs as a few shards; name the failed cases themselves, not only their shards.
failed_cases=$(grep -h '^\[  FAILED  \] [A-Za-z_0-9/]*\.[A-Za-z_0-9/]*' "$BUILD/Testing/Temporary/LastTest.log" 2>/dev/null \
  | sed 's/^\[  FAILED  \] \([^ ,]*\).*/\1/' | sort -u || true)
if [ -n "$failed_cases" ]; then
  echo "=== failed cases:"
  echo "$failed_cases" | sed 's/^/    /'
fi

wait "$STAGES_PID" || true
for stage in scripts/test.d/*.sh; do
  [ -e "$stage" ] || continue
  name=$(basename "$stage" .sh)
  echo "=== stage $name.sh"
  cat "$STAGE_LOGS/$name.log" 2>/dev/null || true
  if [ "$(cat "$STAGE_LOGS/$name.status" 2>/dev/null)" != "0" ]; then
    echo "stage $name.sh FAILED"
    status=1
  fi
done

END=$(date +%s)
echo "=== summary: build $((BUILT-START))s, ctest $((TESTED-BUILT))s, tests and stages $((END-BUILT))s, total $((END-START))s"
if [ $status -eq 0 ]; then echo "=== ALL TESTS PASSED"; else echo "=== TESTS FAILED"; fi
exit $status
