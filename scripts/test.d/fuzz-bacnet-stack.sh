#!/usr/bin/env bash
# Fuzzes the decoders of the BACnet stack layer: builds every platform/bacnet-stack/fuzz/fuzz_*.cpp as a libFuzzer
# target with clang 14 (AddressSanitizer, UndefinedBehaviorSanitizer, leak checks) against the layer's sources,
# seeds the service decoders' targets with the APDUs of the unit tests (fuzz/make_seeds.cpp) and any target with
# the files in fuzz/seeds/<target>/, and runs each target for a bounded time. Exits non-zero when a target does
# not build or reports a crash, a leak or a sanitizer finding.
#
# The targets in fuzz/net/fuzz_*.cpp drive the stateful half (src/net/*.cpp) and are also linked against the
# test BACnet device of the test-support library (tests/support/bacnet-device: the device table, which defines
# the callbacks that half calls by name); their seeds are in fuzz/net/seeds/<target>/.
#
# ZT_FUZZ_SECONDS (default 15): run time of one target. ZT_FUZZ_JOBS (default 3): targets built and run at once.
# ZT_FUZZ_DIR (default build/fuzz-bacnet-stack): objects, targets, corpora and logs.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
LAYER=$ROOT/platform/bacnet-stack
OUT=${ZT_FUZZ_DIR:-$ROOT/build/fuzz-bacnet-stack}
SECONDS_PER_TARGET=${ZT_FUZZ_SECONDS:-15}
JOBS=${ZT_FUZZ_JOBS:-3}
CXX=${ZT_FUZZ_CXX:-clang++-14}

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz-bacnet-stack: $CXX not found (scripts/install-deps.sh installs clang)"
  exit 1
fi
shopt -s nullglob
TARGETS=("$LAYER"/fuzz/fuzz_*.cpp)
NET_TARGETS=("$LAYER"/fuzz/net/fuzz_*.cpp)
if ((${#TARGETS[@]} + ${#NET_TARGETS[@]} == 0)); then
  echo "fuzz-bacnet-stack: no fuzz targets"
  exit 0
fi

START=$(date +%s)
rm -rf "$OUT/obj" "$OUT/seeds" "$OUT/corpus" "$OUT/logs"
mkdir -p "$OUT/obj/net" "$OUT/bin" "$OUT/seeds" "$OUT/corpus" "$OUT/logs"

export CXX OUT
export CXXFLAGS="-std=c++17 -gline-tables-only ${ZT_FUZZ_OPT:--O1} -Wall -Wextra -I$LAYER/include -I$LAYER/src -I$LAYER/tests/support \
-I$ROOT/tests/support/bacnet-device \
-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# The layer and the sample APDUs, instrumented for coverage but without libFuzzer's main.
compile_object() {
  local source=$1
  local into=${2:-$OUT/obj}
  local object
  object=$into/$(basename "$(dirname "$source")")_$(basename "${source%.cpp}").o
  "$CXX" $CXXFLAGS -fsanitize=fuzzer-no-link -c "$source" -o "$object"
}
export -f compile_object
printf '%s\n' "$LAYER"/src/*.cpp "$LAYER"/tests/support/ServiceSamples.cpp | xargs -P "$JOBS" -I{} bash -c 'compile_object {}'
ar rcs "$OUT/obj/libbacnet_fuzz.a" "$OUT"/obj/*.o
NET_SOURCES=("$LAYER"/src/net/*.cpp "$ROOT"/tests/support/bacnet-device/*.cpp)
if ((${#NET_TARGETS[@]} > 0)); then
  printf '%s\n' "${NET_SOURCES[@]}" | xargs -P "$JOBS" -I{} bash -c 'compile_object {} "$OUT/obj/net"'
  ar rcs "$OUT/obj/net/libbacnet_net_fuzz.a" "$OUT"/obj/net/*.o
fi

"$CXX" $CXXFLAGS -fsanitize=fuzzer-no-link "$LAYER/fuzz/make_seeds.cpp" "$OUT/obj/libbacnet_fuzz.a" \
  -o "$OUT/bin/make_seeds"
ASAN_OPTIONS=detect_leaks=1 "$OUT/bin/make_seeds" "$OUT/seeds"

link_target() {
  local source=$1
  local libraries=("$OUT/obj/libbacnet_fuzz.a")
  if [ "$(basename "$(dirname "$source")")" = net ]; then
    libraries=("$OUT/obj/net/libbacnet_net_fuzz.a" "$OUT/obj/libbacnet_fuzz.a")
  fi
  "$CXX" $CXXFLAGS -fsanitize=fuzzer "$source" "${libraries[@]}" \
    -o "$OUT/bin/$(basename "${source%.cpp}")"
}
export -f link_target
ALL_TARGETS=("${TARGETS[@]}" "${NET_TARGETS[@]}")
printf '%s\n' "${ALL_TARGETS[@]}" | xargs -P "$JOBS" -I{} bash -c 'link_target {}'
BUILT=$(date +%s)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LAYER SECONDS_PER_TARGET

. "$ROOT/scripts/fuzz-run.sh"
run_target() {
  run_fuzz_target "$1" 2048 "$OUT/seeds/$1" "$LAYER/fuzz/seeds/$1" "$LAYER/fuzz/net/seeds/$1"
}
export -f run_target

status=0
for target in "${ALL_TARGETS[@]}"; do
  basename "$target" .cpp
done | xargs -P "$JOBS" -I{} bash -c 'run_target {}' || status=1

END=$(date +%s)
echo "fuzz-bacnet-stack: ${#ALL_TARGETS[@]} targets, build $((BUILT-START))s, runs $((END-BUILT))s"
exit $status
