#!/usr/bin/env bash
# Fuzzes what reaches the power-line bus managers from the line: builds
# ZT_Peripherals/tests/fuzz/fuzz_powerline_handlers.cpp (the master's receive path, the slave's frame handler
# and the clock message of the slave's upper layer) as a libFuzzer target with clang 14 (AddressSanitizer,
# UndefinedBehaviorSanitizer, leak checks) against the sources of the power-line managers, the bus base and libZT_Utility, seeds it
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

# Every library's and platform layer's public headers, and those of the bus kinds' libraries.
INCLUDES=$(pkg-config --cflags libusb-1.0)
for dir in "$ROOT"/*/include "$ROOT"/platform/*/include "$ROOT/tests/support/database"; do
  INCLUDES="$INCLUDES -I$dir"
done
export CXX LAUNCHER OUT ROOT
export CXXFLAGS="-std=c++17 -gline-tables-only -O1 -Wall -Wextra $INCLUDES -DZT_SOURCE_DIR=\"$ROOT\" \
-DPOCO_ENABLE_CPP11 -DPOCO_ENABLE_CPP14 -DPOCO_UNBUNDLED -D_REENTRANT -D_THREAD_SAFE \
-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# The code under test, instrumented for coverage but without libFuzzer's main; one object per source, named
# after its path. Only what the target uses is taken from the archive at the link.
compile_object() {
  local source=$1
  local object
  object=$OUT/obj/$(echo "${source#"$ROOT"/}" | tr '/' '_' | sed 's/\.cpp$/.o/')
  $LAUNCHER "$CXX" $CXXFLAGS -fsanitize=fuzzer-no-link -c "$source" -o "$object"
}
export -f compile_object
# The power-line managers with the bus base, the entities and the utility library; the other bus kinds, their
# factory and the peripheral manager stay out.
SOURCES=(
  $(find "$ROOT/ZT_Peripherals/src" -maxdepth 1 -name '*.cpp' ! -name TulPeripheralManager.cpp | sort)
  $(find "$ROOT/ZT_Peripherals/src/Bus" -maxdepth 1 -name '*.cpp' ! -name TulBusManagerFactory.cpp | sort)
  $(find "$ROOT/ZT_Peripherals/src/Entity" "$ROOT/ZT_Peripherals/src/Bus/NPLC" "$ROOT/ZT_Utility/src" \
         "$ROOT/platform/busy-thread-pool/src" -name '*.cpp' | sort)
  "$ROOT/tests/support/database/TestSupport.cpp"
)
printf '%s\n' "${SOURCES[@]}" | xargs -P "$JOBS" -I{} bash -c 'compile_object {}' 2>"$OUT/logs/build.log" \
  || { cat "$OUT/logs/build.log"; exit 1; }
wanted=()
for source in "${SOURCES[@]}"; do
  wanted+=("$OUT/obj/$(echo "${source#"$ROOT"/}" | tr '/' '_' | sed 's/\.cpp$/.o/')")
done
rm -f "$OUT/libpowerline_fuzz.a"
ar rcs "$OUT/libpowerline_fuzz.a" "${wanted[@]}"
$LAUNCHER "$CXX" $CXXFLAGS -fsanitize=fuzzer "$ROOT/ZT_Peripherals/tests/fuzz/fuzz_powerline_handlers.cpp" \
  "$OUT/libpowerline_fuzz.a" -lPocoDataSQLite -lPocoData -lPocoJSON -lPocoXML -lPocoUtil -lPocoNet -lPocoFoundation \
  -lsqlite3 -lsystemd -lpthread -o "$OUT/bin/fuzz_powerline_handlers" 2>>"$OUT/logs/build.log" \
  || { cat "$OUT/logs/build.log"; exit 1; }
BUILT=$(date +%s)

export SECONDS_PER_TARGET
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
. "$ROOT/scripts/fuzz-run.sh"
status=0
run_fuzz_target fuzz_powerline_handlers 4096 "$ROOT/ZT_Peripherals/tests/fuzz/seeds/fuzz_powerline_handlers" || status=1
echo "fuzz-powerline-handlers: build $((BUILT-START))s, run $(($(date +%s)-BUILT))s"
exit $status
