#!/usr/bin/env bash
# Fuzzes the port-value conversions of libZT_Peripherals that every bus shares (register octets, bit
# fields, text and variants with type, offset, scale and byte order): builds
# ZT_Peripherals/tests/fuzz/fuzz_port_value.cpp as a libFuzzer target with clang 14 (AddressSanitizer,
# UndefinedBehaviorSanitizer, leak checks), seeds it from ZT_Peripherals/tests/fuzz/seeds/fuzz_port_value and
# runs it for a few seconds. Exits non-zero when the target does not build or reports a crash, a leak, a
# sanitizer finding or a broken promise.
#
# ZT_FUZZ_PORT_VALUE_SECONDS (default 5): run time. ZT_FUZZ_PORT_VALUE_DIR (default build/fuzz-port-value):
# the target, its corpus and its logs.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
OUT=${ZT_FUZZ_PORT_VALUE_DIR:-$ROOT/build/fuzz-port-value}
SECONDS_PER_TARGET=${ZT_FUZZ_PORT_VALUE_SECONDS:-5}
CXX=${ZT_FUZZ_CXX:-clang++-14}
. "$ROOT/scripts/fuzz-run.sh"

START=$(date +%s)
fuzz_stage_begin fuzz-port-value
UTILITY=$ROOT/ZT_Utility/src
fuzz_build fuzz_port_value -I"$ROOT/ZT_Peripherals/include" -I"$ROOT/ZT_Peripherals/src" \
  -I"$ROOT/ZT_Utility/include" \
  "$ROOT/ZT_Peripherals/tests/fuzz/fuzz_port_value.cpp" "$ROOT/ZT_Peripherals/src/DataPortValue.cpp" \
  "$UTILITY/BitBuffer.cpp" "$UTILITY/ConvertIt.cpp" "$UTILITY/Message2.cpp" "$UTILITY/OctetBuffer.cpp" -lPocoFoundation
BUILT=$(date +%s)

status=0
run_fuzz_target fuzz_port_value 256 "$ROOT/ZT_Peripherals/tests/fuzz/seeds/fuzz_port_value" || status=1
echo "fuzz-port-value: build $((BUILT-START))s, run $(($(date +%s)-BUILT))s"
exit $status
