#!/usr/bin/env bash
# Configures the sanitized test build that scripts/test.sh builds and tests and that the fuzz stages link:
#
#   scripts/configure-test-build.sh [BUILD_DIR]      (default: $ZT_TEST_BUILD_DIR, else build/asan)
#
# clang compiles this code with the sanitizers in a little over half the processor time g++ takes, and its
# UndefinedBehaviorSanitizer also checks the values of enumerations. ZT_TEST_CC and ZT_TEST_CXX name other compilers;
# a build directory made with other compilers is configured afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${1:-${ZT_TEST_BUILD_DIR:-$ROOT/build/asan}}
TEST_CC=${ZT_TEST_CC:-clang-14}
TEST_CXX=${ZT_TEST_CXX:-clang++-14}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=ON -DZT_BUILD_BENCH=ON \
  -DCMAKE_C_COMPILER="$TEST_CC" -DCMAKE_CXX_COMPILER="$TEST_CXX"
