# Sourced by the fuzz stages in scripts/test.d: runs one built libFuzzer target for a bounded time.
#
#   run_fuzz_target NAME MAX_LEN [SEED_DIR ...]
#
# Copies the seed directories that exist into the target's corpus $OUT/corpus/NAME, runs $OUT/bin/NAME for
# $SECONDS_PER_TARGET seconds with its log in $OUT/logs/NAME.log and crash inputs under $OUT/artifacts/NAME/,
# and prints one line with the number of runs. On a crash, a leak or a sanitizer finding it prints the end of
# the log and returns 1. OUT and SECONDS_PER_TARGET must be exported when it runs under xargs.
run_fuzz_target() {
  local name=$1 max_len=$2
  shift 2
  local corpus=$OUT/corpus/$name seeds runs
  mkdir -p "$corpus" "$OUT/artifacts/$name"
  for seeds in "$@"; do
    if [ -d "$seeds" ]; then cp "$seeds"/* "$corpus"/ 2>/dev/null || true; fi
  done
  # ZT_FUZZ_TIME_PERCENT (default 100) scales every target's run time; scripts/test.sh lowers it on small machines.
  local seconds=$(( (SECONDS_PER_TARGET * ${ZT_FUZZ_TIME_PERCENT:-100} + 99) / 100 ))
  if "$OUT/bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
       -print_final_stats=1 -artifact_prefix="$OUT/artifacts/$name/" "$corpus" >"$OUT/logs/$name.log" 2>&1; then
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$OUT/logs/$name.log" | grep -o '[0-9]*$' || true)
    echo "fuzz $name: ok, ${runs:-?} runs"
  else
    echo "fuzz $name: FAILED"
    tail -n 60 "$OUT/logs/$name.log"
    return 1
  fi
}
export -f run_fuzz_target

# Begins a fuzz stage named NAME: checks that the compiler $CXX exists, empties the corpus, logs and
# artifacts under $OUT and exports what run_fuzz_target and the sanitizers need. OUT, CXX and
# SECONDS_PER_TARGET must be set.
#
#   fuzz_stage_begin NAME
fuzz_stage_begin() {
  if ! command -v "$CXX" >/dev/null 2>&1; then
    echo "$1: $CXX not found (scripts/install-deps.sh installs clang)"
    return 1
  fi
  rm -rf "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"
  mkdir -p "$OUT/bin" "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"
  export OUT SECONDS_PER_TARGET
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}

# Builds the libFuzzer target $OUT/bin/NAME with clang's address and undefined-behaviour sanitizers from
# the compiler arguments given (sources, include paths, libraries); prints the build log and returns 1 when
# it does not build.
#
#   fuzz_build NAME ARG ...
fuzz_build() {
  local name=$1
  shift
  "$CXX" -std=c++17 -gline-tables-only -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -fno-omit-frame-pointer "$@" -o "$OUT/bin/$name" 2>"$OUT/logs/build.log" || { cat "$OUT/logs/build.log"; return 1; }
}

# Builds libFuzzer targets against the sources of the code under test:
#
#   build_fuzz_targets ARCHIVE LIBS SOURCE... -- TARGET...
#
# Compiles each source with $LAUNCHER $CXX $CXXFLAGS, instrumented for coverage but without libFuzzer's main, into
# $OUT/obj (one object per source, named after its path under $ROOT, so that equal file names in different
# directories do not collide; $JOBS at once), puts only the objects of today's sources into $OUT/ARCHIVE (those of
# removed sources may lie about) and links each target source against it and LIBS into $OUT/bin: a target takes
# only the members it reaches. The compiler's output goes to $OUT/logs/build.log, printed when a step fails
# (then it returns 1).
fuzz_object_of() {
  echo "$OUT/obj/$(echo "${1#"$ROOT"/}" | tr '/' '_' | sed 's/\.cpp$/.o/')"
}
fuzz_compile_object() {
  $LAUNCHER "$CXX" $CXXFLAGS -fsanitize=fuzzer-no-link $FUZZ_PCH_FLAGS -c "$1" -o "$(fuzz_object_of "$1")"
}
fuzz_link_target() {
  $LAUNCHER "$CXX" $CXXFLAGS -fsanitize=fuzzer "$1" "$OUT/$FUZZ_ARCHIVE" $FUZZ_LIBS -o "$OUT/bin/$(basename "${1%.cpp}")"
}
export -f fuzz_object_of fuzz_compile_object fuzz_link_target
# Precompiles the standard and POCO headers that most library sources include (scripts/fuzz-pch.h), for the
# compiler and flags in CXX and CXXFLAGS, into one file under build/fuzz-pch that every stage with those flags
# uses: the objects that two stages compile from one source stay cache hits for the second. Exports FUZZ_PCH_FLAGS,
# which makes a compile use it. scripts/test.sh empties build/fuzz-pch before the stages run, so that a header
# changed by a system update never stays precompiled.
fuzz_pch() {
  local dir=$ROOT/build/fuzz-pch key pch
  key=$( (echo "$CXX $CXXFLAGS"; cat "$ROOT/scripts/fuzz-pch.h") | md5sum | cut -c1-16)
  pch=$dir/$key.pch
  mkdir -p "$dir"
  if [ ! -s "$pch" ]; then
    # Without its time stamp a precompiled header is the same file whenever it is built: the compiler cache can
    # then tell that the objects built with it are.
    "$CXX" $CXXFLAGS -fsanitize=fuzzer-no-link -Xclang -fno-pch-timestamp -x c++-header "$ROOT/scripts/fuzz-pch.h" \
      -o "$pch.$$" && mv "$pch.$$" "$pch" || return 1
  fi
  export FUZZ_PCH_FLAGS="-include-pch $pch"
  # The cache serves compiles that use a precompiled header only when told not to track its macros and times.
  export CCACHE_SLOPPINESS=pch_defines,time_macros
}
export -f fuzz_pch

build_fuzz_targets() {
  export FUZZ_ARCHIVE=$1 FUZZ_LIBS=$2
  shift 2
  local sources=() objects=()
  while (($# > 0)) && [ "$1" != "--" ]; do
    sources+=("$1")
    objects+=("$(fuzz_object_of "$1")")
    shift
  done
  shift
  mkdir -p "$OUT/obj" "$OUT/bin" "$OUT/logs"
  fuzz_pch 2>"$OUT/logs/build.log" || { cat "$OUT/logs/build.log"; return 1; }
  printf '%s\n' "${sources[@]}" | xargs -P "$JOBS" -I{} bash -c 'fuzz_compile_object {}' 2>"$OUT/logs/build.log" \
    || { cat "$OUT/logs/build.log"; return 1; }
  rm -f "$OUT/$FUZZ_ARCHIVE"
  ar rcs "$OUT/$FUZZ_ARCHIVE" "${objects[@]}"
  printf '%s\n' "$@" | xargs -P "$JOBS" -I{} bash -c 'fuzz_link_target {}' 2>>"$OUT/logs/build.log" \
    || { cat "$OUT/logs/build.log"; return 1; }
}
export -f build_fuzz_targets

# Links the stage's targets against libraries of the sanitized test build instead of their sources: that build
# compiles its libraries with libFuzzer's coverage instrumentation (ZT_FUZZ_COVERAGE in cmake/ZtHelpers.cmake).
#
#   fuzz_test_build_libraries TARGET...
#
# Uses the build in $ZT_TEST_BUILD_DIR (default build/asan), configuring it with scripts/configure-test-build.sh when
# it has not been, and brings the named library targets up to date (nothing to do when scripts/test.sh built them).
# Exports FUZZ_TEST_LIBS, the libraries' files with the run path that finds them, for build_fuzz_targets' LIBS.
# Returns 1, saying why, when the build's libraries are not instrumented for coverage.
fuzz_test_build_libraries() {
  local build=${ZT_TEST_BUILD_DIR:-$ROOT/build/asan} target file libs=""
  if [ ! -f "$build/build.ninja" ]; then
    "$ROOT/scripts/configure-test-build.sh" "$build" >/dev/null || return 1
  fi
  cmake --build "$build" --target "$@" >/dev/null || { echo "the test build in $build does not build: $*"; return 1; }
  for target in "$@"; do
    file=$build/lib/lib$target.so
    if ! nm -D --undefined-only "$file" 2>/dev/null | grep __sanitizer_cov_8bit_counters_init >/dev/null; then
      echo "$file has no coverage instrumentation: configure $build with scripts/configure-test-build.sh"
      return 1
    fi
    libs="$libs $file"
  done
  export FUZZ_TEST_LIBS="$libs -Wl,-rpath,$build/lib"
}
export -f fuzz_test_build_libraries

# Exports CXXFLAGS for stages that compile the libraries from their sources: one set of include paths and
# definitions for all of them, so that a source compiled by one stage is a cache hit for the next. ROOT must be set.
# Every stage compiles with line tables only: a sanitizer's or libFuzzer's report needs files and lines, and full
# debug information costs a tenth more compile time. ZT_FUZZ_OPT (default -O1) is the optimisation level of the
# libraries' sources: -O0 halves their compile time, for machines where the build is what the stages wait for
# (scripts/test.sh sets it on two cores).
#
#   fuzz_library_cxxflags
fuzz_library_cxxflags() {
  local includes="" dir
  for dir in "$ROOT"/*/include "$ROOT"/platform/*/include "$ROOT/platform/bacnet-stack/src" \
             "$ROOT/platform/bacnet-stack/tests/support" "$ROOT/tests/support/database" "$ROOT/ZT_BACnet/tests/fuzz" \
             "$ROOT/ZT_BACnetServer/src" \
             "$ROOT/ZT_Peripherals/src" \
             $(pkg-config --cflags-only-I libmodbus libusb-1.0 | sed "s/-I//g"); do
    includes="$includes -I$dir"
  done
  export CXXFLAGS="-std=c++17 -gline-tables-only ${ZT_FUZZ_OPT:--O1} -Wall -Wextra $includes -DZT_SOURCE_DIR=\"$ROOT\" \
-DPOCO_ENABLE_CPP11 -DPOCO_ENABLE_CPP14 -DPOCO_UNBUNDLED -D_REENTRANT -D_THREAD_SAFE \
-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
}
