#!/usr/bin/env bash
# Fuzzes the text parsers of libZT_Utility (ConvertIt's number and truth-value readers, OctetBuffer's
# hexadecimal reader): builds ZT_Utility/tests/fuzz/fuzz_text_parsers.cpp as a libFuzzer target with clang 14
# (AddressSanitizer, UndefinedBehaviorSanitizer, leak checks) against the sources it needs, seeds it from
# ZT_Utility/tests/fuzz/seeds and runs it for a bounded time. Exits non-zero when the target does not build
# or reports a crash, a leak, a sanitizer finding or a broken promise of the parsers.
#
# ZT_FUZZ_UTILITY_SECONDS (default 20) is the run time, ZT_FUZZ_UTILITY_DIR (default build/fuzz-utility) where
# the target, its corpus and its log go.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
LIB=$ROOT/ZT_Utility
OUT=${ZT_FUZZ_UTILITY_DIR:-$ROOT/build/fuzz-utility}
SECONDS_TO_RUN=${ZT_FUZZ_UTILITY_SECONDS:-20}
CXX=${ZT_FUZZ_CXX:-clang++-14}

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz-utility: $CXX not found (scripts/install-deps.sh installs clang)"
  exit 1
fi

START=$(date +%s)
rm -rf "$OUT/corpus" "$OUT/artifacts"
mkdir -p "$OUT/corpus" "$OUT/artifacts"

SOURCES=()
for name in ConvertIt Message2 OctetBuffer; do SOURCES+=("$LIB/src/$name.cpp"); done
"$CXX" -std=c++17 -gline-tables-only -O1 -Wall -Wextra -I"$LIB/include" \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
  "$LIB/tests/fuzz/fuzz_text_parsers.cpp" "${SOURCES[@]}" \
  -lPocoFoundation -o "$OUT/fuzz_text_parsers" 2>"$OUT/build.log" || { cat "$OUT/build.log"; exit 1; }
BUILT=$(date +%s)

cp "$LIB"/tests/fuzz/seeds/* "$OUT/corpus/"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
SECONDS_TO_RUN=$(( (SECONDS_TO_RUN * ${ZT_FUZZ_TIME_PERCENT:-100} + 99) / 100 ))
if "$OUT/fuzz_text_parsers" -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 -max_len=256 \
     -print_final_stats=1 -artifact_prefix="$OUT/artifacts/" "$OUT/corpus" >"$OUT/run.log" 2>&1; then
  runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$OUT/run.log" | grep -o '[0-9]*$' || true)
  echo "fuzz-utility: ok (${runs:-?} runs), build $((BUILT-START))s, run $(($(date +%s)-BUILT))s"
else
  echo "fuzz-utility: FAILED, log follows"
  tail -n 60 "$OUT/run.log"
  exit 1
fi
