#!/usr/bin/env bash
# Fuzzes the daemon's own WriteProperty path: ZT_BACnetServer/tests/fuzz/fuzz_object_write.cpp writes into the
# objects the demo data model serves through the device callbacks of libZT_BACnetServer and reads the property
# back. The libraries are built with clang 14 (AddressSanitizer, UndefinedBehaviorSanitizer, coverage for
# libFuzzer) in a CMake build of their own, the target is linked against them and run for a bounded time from
# the seeds in ZT_BACnetServer/tests/fuzz/seeds. Exits non-zero when the target does not build or reports a
# crash, a leak or a sanitizer finding.
#
# ZT_FUZZ_SECONDS (default 15): run time of the target. ZT_FUZZ_JOBS (default 3): compilations at once.
# ZT_FUZZ_OBJECT_WRITE_DIR (default build/fuzz-object-write): the CMake build; the target, corpus, artifacts
# and logs go to its sub-directory fuzz.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
FUZZ=$ROOT/ZT_BACnetServer/tests/fuzz
BUILD=${ZT_FUZZ_OBJECT_WRITE_DIR:-$ROOT/build/fuzz-object-write}
OUT=$BUILD/fuzz
SECONDS_PER_TARGET=${ZT_FUZZ_SECONDS:-15}
JOBS=${ZT_FUZZ_JOBS:-3}
CXX=${ZT_FUZZ_CXX:-clang++-14}
CC=${ZT_FUZZ_CC:-clang-14}

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz-object-write: $CXX not found (scripts/install-deps.sh installs clang)"
  exit 1
fi
LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then LAUNCHER=ccache; fi

START=$(date +%s)
rm -rf "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"
mkdir -p "$OUT/bin" "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"

# The server library and what it links, instrumented for libFuzzer but without its main.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER="$CC" \
  -DCMAKE_CXX_COMPILER="$CXX" -DZT_SANITIZE=ON -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -O1" >"$OUT/logs/build.log" 2>&1 \
  || { cat "$OUT/logs/build.log"; exit 1; }
cmake --build "$BUILD" -j "$JOBS" --target ZT_BACnetServer >>"$OUT/logs/build.log" 2>&1 \
  || { tail -n 80 "$OUT/logs/build.log"; exit 1; }

INCLUDES=""
for dir in "$ROOT"/*/include "$ROOT"/platform/*/include "$ROOT/tests/support/database"; do
  INCLUDES="$INCLUDES -I$dir"
done
LIB=$BUILD/lib
$LAUNCHER "$CXX" -std=c++17 -g -O1 -Wall -Wextra $INCLUDES -DZT_SOURCE_DIR="\"$ROOT\"" \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
  "$FUZZ/fuzz_object_write.cpp" "$ROOT/tests/support/database/TestSupport.cpp" \
  -L"$LIB" -Wl,-rpath,"$LIB" -lZT_BACnetServer -lZT_BACnet -lZT_Peripherals -lZT_Utility \
  -lPocoDataSQLite -lPocoData -lPocoFoundation -lsqlite3 -lpthread \
  $(find "$LIB" -maxdepth 1 -name 'libbacnet_stack*.so' -printf '-l:%f ') \
  -o "$OUT/bin/fuzz_object_write" >>"$OUT/logs/build.log" 2>&1 || { tail -n 80 "$OUT/logs/build.log"; exit 1; }
BUILT=$(date +%s)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp"
export OUT SECONDS_PER_TARGET

. "$ROOT/scripts/fuzz-run.sh"
status=0
run_fuzz_target fuzz_object_write 1500 "$FUZZ/seeds/fuzz_object_write" || status=1

END=$(date +%s)
echo "fuzz-object-write: 1 target, build $((BUILT-START))s, run $((END-BUILT))s"
exit $status
