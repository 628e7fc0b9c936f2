#!/usr/bin/env bash
# Fuzzes the JSON value layer and the request-text parsers of the web service: builds
# platform/json-value/fuzz/fuzz_json_parser.cpp (compared with Poco::JSON on every document both accept) and
# ZT_TovakWeb/tests/fuzz/fuzz_{query_options,parse_helper}.cpp as libFuzzer targets with clang 14
# (AddressSanitizer, UndefinedBehaviorSanitizer, leak checks) against the sources they need, seeds them (the JSON
# corpus of the layer's tests, ZT_TovakWeb/tests/fuzz/seeds/<target>/) and runs each for a bounded time. Exits
# non-zero when a target does not build or reports a crash, a leak, a sanitizer finding or a broken promise.
#
# ZT_FUZZ_SECONDS (default 15): run time of one target. ZT_FUZZ_JOBS (default 3): targets built and run at once.
# ZT_FUZZ_WEB_DIR (default build/fuzz-web-json): objects, targets, corpora and logs.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
OUT=${ZT_FUZZ_WEB_DIR:-$ROOT/build/fuzz-web-json}
SECONDS_PER_TARGET=${ZT_FUZZ_SECONDS:-15}
JOBS=${ZT_FUZZ_JOBS:-3}
CXX=${ZT_FUZZ_CXX:-clang++-14}

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz-web-json: $CXX not found (scripts/install-deps.sh installs clang)"
  exit 1
fi

START=$(date +%s)
rm -rf "$OUT/obj" "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"
mkdir -p "$OUT/obj" "$OUT/bin" "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"

export CXX OUT
export CXXFLAGS="-std=c++17 -gline-tables-only -O1 -Wall -Wextra -I$ROOT/platform/json-value/include -I$ROOT/ZT_TovakWeb/include -I$ROOT/ZT_TovakWeb/src \
-I$ROOT/ZT_Utility/include -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# The code under test, instrumented for coverage but without libFuzzer's main.
compile_object() {
  local source=$1
  "$CXX" $CXXFLAGS -fsanitize=fuzzer-no-link -c "$source" -o "$OUT/obj/$(basename "${source%.cpp}").o"
}
export -f compile_object
JSON_SOURCES=("$ROOT"/platform/json-value/src/*.cpp)
WEB_SOURCES=("$ROOT/ZT_TovakWeb/src/WS/ParseHelper.cpp" "$ROOT/ZT_TovakWeb/src/WS/BACnetWS/Core/Options.cpp"
  "$ROOT/ZT_TovakWeb/src/WS/ConstBACnetBaseTypes.cpp" "$ROOT/ZT_TovakWeb/src/WS/ConstMarkupHelper.cpp"
  "$ROOT/ZT_Utility/src/Message2.cpp" "$ROOT/ZT_Utility/src/ConvertIt.cpp" "$ROOT/ZT_TovakWeb/tests/fuzz/NoLogSystem.cpp")
printf '%s\n' "${JSON_SOURCES[@]}" "${WEB_SOURCES[@]}" | xargs -P "$JOBS" -I{} bash -c 'compile_object {}' \
  2>"$OUT/logs/build.log" || { cat "$OUT/logs/build.log"; exit 1; }
JSON_OBJECTS=()
for source in "${JSON_SOURCES[@]}"; do JSON_OBJECTS+=("$OUT/obj/$(basename "${source%.cpp}").o"); done
WEB_OBJECTS=("${JSON_OBJECTS[@]}")
for source in "${WEB_SOURCES[@]}"; do WEB_OBJECTS+=("$OUT/obj/$(basename "${source%.cpp}").o"); done

link_target() {
  local source=$1
  shift
  "$CXX" $CXXFLAGS -fsanitize=fuzzer "$source" "$@" -o "$OUT/bin/$(basename "${source%.cpp}")" \
    2>>"$OUT/logs/build.log" || { cat "$OUT/logs/build.log"; return 1; }
}
link_target "$ROOT/platform/json-value/fuzz/fuzz_json_parser.cpp" "${JSON_OBJECTS[@]}" -lPocoJSON -lPocoFoundation &
link_target "$ROOT/ZT_TovakWeb/tests/fuzz/fuzz_query_options.cpp" "${WEB_OBJECTS[@]}" -lPocoXML -lPocoFoundation &
link_target "$ROOT/ZT_TovakWeb/tests/fuzz/fuzz_parse_helper.cpp" "${WEB_OBJECTS[@]}" -lPocoXML -lPocoFoundation &
status=0
for job in $(jobs -p); do wait "$job" || status=1; done
[ $status -eq 0 ] || exit 1
BUILT=$(date +%s)

mkdir -p "$OUT/corpus/fuzz_json_parser" "$OUT/corpus/fuzz_query_options" "$OUT/corpus/fuzz_parse_helper"
cp "$ROOT"/platform/json-value/tests/corpus/* "$OUT/corpus/fuzz_json_parser/"
cp "$ROOT"/ZT_TovakWeb/tests/fuzz/seeds/fuzz_query_options/* "$OUT/corpus/fuzz_query_options/"
cp "$ROOT"/ZT_TovakWeb/tests/fuzz/seeds/fuzz_parse_helper/* "$OUT/corpus/fuzz_parse_helper/"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SECONDS_PER_TARGET

. "$ROOT/scripts/fuzz-run.sh"
run_target() {
  run_fuzz_target "$1" 4096
}
export -f run_target

printf '%s\n' fuzz_json_parser fuzz_query_options fuzz_parse_helper | xargs -P "$JOBS" -I{} bash -c 'run_target {}' \
  || status=1

END=$(date +%s)
echo "fuzz-web-json: 3 targets, build $((BUILT-START))s, runs $((END-BUILT))s"
exit $status
