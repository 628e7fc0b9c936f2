#!/usr/bin/env bash
# Fuzzes what an M-Bus line delivers to the master: builds platform/mbus/fuzz/fuzz_*.cpp (a stream of octets cut
# into frames, and the variable data of telegram chains with their XML) as libFuzzer targets with clang 14
# (AddressSanitizer, UndefinedBehaviorSanitizer, leak checks) against the sources of the M-Bus layer, seeds them
# from platform/mbus/fuzz/seeds/<frames|data> and runs each for a bounded time. Exits non-zero when a target does
# not build or reports a crash, a leak, a sanitizer finding or a broken promise.
#
# ZT_FUZZ_MBUS_SECONDS (default 20) is the run time of one target, ZT_FUZZ_MBUS_DIR (default build/fuzz-mbus)
# where the targets, their corpora and logs go (run by scripts/fuzz-run.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
LAYER=$ROOT/platform/mbus
OUT=${ZT_FUZZ_MBUS_DIR:-$ROOT/build/fuzz-mbus}
export OUT
export SECONDS_PER_TARGET=${ZT_FUZZ_MBUS_SECONDS:-20}
CXX=${ZT_FUZZ_CXX:-clang++-14}
PYTHON=/usr/bin/python3

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz-mbus: $CXX not found (scripts/install-deps.sh installs clang)"
  exit 1
fi

START=$(date +%s)
rm -rf "$OUT/corpus" "$OUT/artifacts"
mkdir -p "$OUT/bin" "$OUT/logs" "$OUT/src"
. "$ROOT/scripts/fuzz-run.sh"

# The product-name table, made into a source as the CMake build makes it.
"$PYTHON" -c 'import sys; t=open(sys.argv[1]).read(); d=open(sys.argv[2]).read(); open(sys.argv[3],"w").write(t.replace("@ZT_MBUS_PRODUCT_NAMES@", d))' \
  "$LAYER/src/ProductNames.cpp.in" "$LAYER/data/product-names.txt" "$OUT/src/ProductNames.cpp"

SOURCES=("$LAYER"/src/MBusFrame.cpp "$LAYER"/src/MBusData.cpp "$LAYER"/src/MBusXml.cpp "$OUT/src/ProductNames.cpp")
for target in fuzz_mbus_frames fuzz_mbus_variable_data; do
  "$CXX" -std=c++17 -gline-tables-only -O1 -Wall -Wextra -I"$LAYER/include" -I"$LAYER/fuzz" \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
    "$LAYER/fuzz/$target.cpp" "${SOURCES[@]}" -lPocoXML -lPocoFoundation \
    -o "$OUT/bin/$target" 2>"$OUT/logs/build-$target.log" || { cat "$OUT/logs/build-$target.log"; exit 1; }
done
BUILT=$(date +%s)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
run_fuzz_target fuzz_mbus_frames 2048 "$LAYER/fuzz/seeds/frames" || status=1
run_fuzz_target fuzz_mbus_variable_data 1024 "$LAYER/fuzz/seeds/data" || status=1
echo "fuzz-mbus: build $((BUILT-START))s, run $(($(date +%s)-BUILT))s"
exit $status
