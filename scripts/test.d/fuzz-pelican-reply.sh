#!/usr/bin/env bash
# Fuzzes the processing of the Pelican site API's XML replies, the port texts taken from them and the
# encoding of query values in libZT_Peripherals: builds ZT_Peripherals/tests/fuzz/fuzz_pelican_reply.cpp as
# a libFuzzer target with clang 14 (AddressSanitizer, UndefinedBehaviorSanitizer, leak checks) against the
# sources it needs, seeds it from ZT_Peripherals/tests/fuzz/seeds/fuzz_pelican_reply and runs it for a
# bounded time. Exits non-zero when the target does not build or reports a crash, a leak, a sanitizer finding
# or a broken promise.
#
# ZT_FUZZ_SECONDS (default 15): run time. ZT_FUZZ_PELICAN_DIR (default build/fuzz-pelican-reply): the target,
# its corpus and its logs.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
OUT=${ZT_FUZZ_PELICAN_DIR:-$ROOT/build/fuzz-pelican-reply}
SECONDS_PER_TARGET=${ZT_FUZZ_SECONDS:-15}
CXX=${ZT_FUZZ_CXX:-clang++-14}

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz-pelican-reply: $CXX not found (scripts/install-deps.sh installs clang)"
  exit 1
fi

START=$(date +%s)
rm -rf "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"
mkdir -p "$OUT/bin" "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"

"$CXX" -std=c++17 -gline-tables-only -O1 -Wall -Wextra -I"$ROOT/ZT_Peripherals/include" -I"$ROOT/ZT_Peripherals/src" \
  -I"$ROOT/ZT_Utility/include" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
  "$ROOT/ZT_Peripherals/tests/fuzz/fuzz_pelican_reply.cpp" "$ROOT/ZT_Peripherals/src/Bus/Pelican/PelicanReply.cpp" \
  "$ROOT/ZT_Utility/src/ConvertIt.cpp" -lPocoXML -lPocoFoundation -o "$OUT/bin/fuzz_pelican_reply" \
  2>"$OUT/logs/build.log" || { cat "$OUT/logs/build.log"; exit 1; }
BUILT=$(date +%s)

export OUT SECONDS_PER_TARGET
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
. "$ROOT/scripts/fuzz-run.sh"
status=0
run_fuzz_target fuzz_pelican_reply 8192 "$ROOT/ZT_Peripherals/tests/fuzz/seeds/fuzz_pelican_reply" || status=1

echo "fuzz-pelican-reply: build $((BUILT-START))s, run $(($(date +%s)-BUILT))s"
exit $status
