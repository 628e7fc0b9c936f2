#!/usr/bin/env bash
# Fuzzes what power-line boards send to the controller: builds ZT_Peripherals/tests/fuzz/fuzz_powerline_frames.cpp
# (link replies, sequences collected on the slave's and the master's side, packets cut and collected back) as a
# libFuzzer target with clang 14 (AddressSanitizer, UndefinedBehaviorSanitizer, leak checks) against the sources it
# needs, seeds it from ZT_Peripherals/tests/fuzz/seeds and runs it for a bounded time. Exits non-zero when the
# target does not build or reports a crash, a leak, a sanitizer finding or a broken promise of the decoders.
#
# ZT_FUZZ_POWERLINE_SECONDS (default 20) is the run time, ZT_FUZZ_POWERLINE_DIR (default build/fuzz-powerline)
# where the target, its corpus and its log go (run by scripts/fuzz-run.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
OUT=${ZT_FUZZ_POWERLINE_DIR:-$ROOT/build/fuzz-powerline}
export OUT
export SECONDS_PER_TARGET=${ZT_FUZZ_POWERLINE_SECONDS:-20}
CXX=${ZT_FUZZ_CXX:-clang++-14}

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz-powerline: $CXX not found (scripts/install-deps.sh installs clang)"
  exit 1
fi

START=$(date +%s)
rm -rf "$OUT/corpus" "$OUT/artifacts"
mkdir -p "$OUT/bin" "$OUT/logs"
. "$ROOT/scripts/fuzz-run.sh"

SOURCES=(
  "$ROOT/ZT_Peripherals/src/Bus/NPLC/Kovra/KovraFrame.cpp"
  "$ROOT/ZT_Peripherals/src/Bus/NPLC/Kovra/KovraPacketManager.cpp"
  "$ROOT/ZT_Peripherals/src/DataApduGwTimeSync.cpp"
  "$ROOT/ZT_Utility/src/OctetBuffer.cpp"
  "$ROOT/ZT_Utility/src/LogHelper.cpp"
  "$ROOT/ZT_Utility/src/Message2.cpp"
  "$ROOT/ZT_Utility/src/ConvertIt.cpp"
)
"$CXX" -std=c++17 -gline-tables-only -O1 -Wall -Wextra -I"$ROOT/ZT_Peripherals/include" -I"$ROOT/ZT_Peripherals/src" \
  -I"$ROOT/ZT_Utility/include" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
  "$ROOT/ZT_Peripherals/tests/fuzz/fuzz_powerline_frames.cpp" "${SOURCES[@]}" \
  -lPocoFoundation -o "$OUT/bin/fuzz_powerline_frames" 2>"$OUT/logs/build.log" || { cat "$OUT/logs/build.log"; exit 1; }
BUILT=$(date +%s)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_fuzz_target fuzz_powerline_frames 4096 "$ROOT/ZT_Peripherals/tests/fuzz/seeds"
echo "fuzz-powerline: build $((BUILT-START))s, run $(($(date +%s)-BUILT))s"
