#!/usr/bin/env bash
# Builds the Debian package of the controller from the install rules: a Release build for the prefix /usr
# without tests and benchmarks, then CPack's DEB generator. The package lands in the build directory, named
# tovak_<version>_<architecture>.deb; docs/install.md tells how to install it on a board.
#
#   scripts/package.sh [BUILD_DIR]      (default: build/package)
#
# ZT_JOBS sets the number of parallel compile jobs (all cores unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${1:-$ROOT/build/package}

scripts/install-deps.sh
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCH=OFF -DZT_SANITIZE=OFF -DZT_TSAN=OFF
cmake --build "$BUILD" -j "${ZT_JOBS:-$(nproc)}"
(cd "$BUILD" && cpack -G DEB)
ls "$BUILD"/tovak_*.deb
