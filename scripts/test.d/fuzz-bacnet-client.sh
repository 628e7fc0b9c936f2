#!/usr/bin/env bash
# Fuzzes the BACnet client engine's reply paths (libZT_BACnetServer): builds every
# ZT_BACnetServer/tests/fuzz/fuzz_*.cpp as a libFuzzer target with clang 14 (AddressSanitizer,
# UndefinedBehaviorSanitizer, leak checks) against the sources of the server library and the libraries and
# platform layers it stands on, seeds each target from ZT_BACnetServer/tests/fuzz/seeds/<target>/ (hex text, one
# input per file) and runs it for a bounded time. The targets read the property catalogue from a temporary
# database revised from db/dbRevisions.sql. Exits non-zero when a target does not build or reports a crash, a
# leak, a sanitizer finding or a broken promise.
#
# ZT_FUZZ_SECONDS (default 15): run time of one target. ZT_FUZZ_JOBS (default 3): compilations and targets at once.
# ZT_FUZZ_CLIENT_DIR (default build/fuzz-bacnet-client): objects, targets, corpora, artifacts and logs.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
FUZZ=$ROOT/ZT_BACnetServer/tests/fuzz
OUT=${ZT_FUZZ_CLIENT_DIR:-$ROOT/build/fuzz-bacnet-client}
SECONDS_PER_TARGET=${ZT_FUZZ_SECONDS:-15}
JOBS=${ZT_FUZZ_JOBS:-3}
CXX=${ZT_FUZZ_CXX:-clang++-14}

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz-bacnet-client: $CXX not found (scripts/install-deps.sh installs clang)"
  exit 1
fi
LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then LAUNCHER=ccache; fi
shopt -s nullglob
TARGETS=("$FUZZ"/fuzz_*.cpp)
if ((${#TARGETS[@]} == 0)); then
  echo "fuzz-bacnet-client: no fuzz targets"
  exit 0
fi

START=$(date +%s)
rm -rf "$OUT/seeds" "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"
mkdir -p "$OUT/obj" "$OUT/bin" "$OUT/gen" "$OUT/seeds" "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"

# The M-Bus layer's product-name table is data, made into a source as the build makes it.
python3 - "$ROOT/platform/mbus/src/ProductNames.cpp.in" "$ROOT/platform/mbus/data/product-names.txt" \
  "$OUT/gen/ProductNames.cpp" <<'PY'
import sys
template, names, out = sys.argv[1:]
text = open(template).read().replace('@ZT_MBUS_PRODUCT_NAMES@', open(names).read())
try:
    if open(out).read() == text:
        sys.exit(0)
except FileNotFoundError:
    pass
open(out, 'w').write(text)
PY

# Every library's and platform layer's public headers, as the libraries include each other's.
INCLUDES="-I/usr/include/libusb-1.0 -I/usr/include/modbus -I$ROOT/platform/bacnet-stack/src"
for dir in "$ROOT"/*/include "$ROOT"/platform/*/include "$ROOT/tests/support/database"; do
  INCLUDES="$INCLUDES -I$dir"
done
export CXX LAUNCHER OUT ROOT
export CXXFLAGS="-std=c++17 -g -O1 -Wall -Wextra $INCLUDES -DZT_SOURCE_DIR=\"$ROOT\" \
-DPOCO_ENABLE_CPP11 -DPOCO_ENABLE_CPP14 -DPOCO_UNBUNDLED -D_REENTRANT -D_THREAD_SAFE \
-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# The code under test, instrumented for coverage but without libFuzzer's main; one object per source, named
# after its path so that equal file names in different directories do not collide.
object_of() {
  echo "$OUT/obj/$(echo "${1#"$ROOT"/}" | tr '/' '_' | sed 's/\.cpp$/.o/')"
}
compile_object() {
  $LAUNCHER "$CXX" $CXXFLAGS -fsanitize=fuzzer-no-link -c "$1" -o "$(object_of "$1")"
}
export -f object_of compile_object
SOURCES=(
  $(find "$ROOT/ZT_BACnetServer/src" "$ROOT/ZT_BACnet/src" "$ROOT/ZT_Utility/src" "$ROOT/ZT_Peripherals/src" \
      "$ROOT/platform/bacnet-stack/src" "$ROOT/platform/busy-thread-pool/src" "$ROOT/platform/mbus/src" \
      -name '*.cpp' | sort)
  "$OUT/gen/ProductNames.cpp"
  "$ROOT/tests/support/database/TestSupport.cpp"
)
printf '%s\n' "${SOURCES[@]}" | xargs -P "$JOBS" -I{} bash -c 'compile_object {}' 2>"$OUT/logs/build.log" \
  || { cat "$OUT/logs/build.log"; exit 1; }
# Only the objects of today's sources go into the archive: those of removed sources may lie about.
wanted=()
for source in "${SOURCES[@]}"; do
  wanted+=("$(object_of "$source")")
done
rm -f "$OUT/libclient_fuzz.a"
ar rcs "$OUT/libclient_fuzz.a" "${wanted[@]}"

LIBS="-lPocoDataSQLite -lPocoData -lPocoJSON -lPocoXML -lPocoUtil -lPocoNetSSL -lPocoCrypto -lPocoNet -lPocoFoundation \
-lsqlite3 -lmodbus -lusb-1.0 -lownet -lsystemd -lssl -lcrypto -lpthread"
export LIBS
link_target() {
  $LAUNCHER "$CXX" $CXXFLAGS -fsanitize=fuzzer "$1" "$OUT/libclient_fuzz.a" $LIBS -o "$OUT/bin/$(basename "${1%.cpp}")"
}
export -f link_target
printf '%s\n' "${TARGETS[@]}" | xargs -P "$JOBS" -I{} bash -c 'link_target {}' 2>>"$OUT/logs/build.log" \
  || { cat "$OUT/logs/build.log"; exit 1; }
# Seeds are kept as hex text, one input per file.
for target in "${TARGETS[@]}"; do
  name=$(basename "$target" .cpp)
  mkdir -p "$OUT/seeds/$name"
  for seed in "$FUZZ/seeds/$name"/*; do
    python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(open(sys.argv[1]).read()))' "$seed" \
      >"$OUT/seeds/$name/$(basename "$seed")"
  done
done
BUILT=$(date +%s)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp"
export SECONDS_PER_TARGET

. "$ROOT/scripts/fuzz-run.sh"
run_target() {
  run_fuzz_target "$1" 1500 "$OUT/seeds/$1"
}
export -f run_target

status=0
for target in "${TARGETS[@]}"; do
  basename "$target" .cpp
done | xargs -P "$JOBS" -I{} bash -c 'run_target {}' || status=1

END=$(date +%s)
echo "fuzz-bacnet-client: ${#TARGETS[@]} targets, build $((BUILT-START))s, runs $((END-BUILT))s"
exit $status
