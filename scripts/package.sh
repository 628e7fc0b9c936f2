#!/usr/bin/env bash
# Builds the Debian package of the controller from the install rules: a Release build for the prefix /usr
# without tests and benchmarks, then CPack's DEB generator. The package lands in the build directory, named
# tovak_<version>_<architecture>.deb; docs/install.md tells how to install it on a board. lintian then checks the
# package and the script fails on any error it reports.
#
#   scripts/package.sh [BUILD_DIR]      (default: build/package)
#
# ZT_JOBS sets the number of parallel compile jobs (all cores unless set), ZT_PACKAGE_VERSION the package's version
# (the project's unless set) and ZT_PACKAGE_CONTACT its maintainer ("Name <address>").
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${1:-$ROOT/build/package}

scripts/install-deps.sh lintian
settings=()
if [ -n "${ZT_PACKAGE_VERSION:-}" ]; then settings+=("-DZT_PACKAGE_VERSION=$ZT_PACKAGE_VERSION"); fi
if [ -n "${ZT_PACKAGE_CONTACT:-}" ]; then settings+=("-DZT_PACKAGE_CONTACT=$ZT_PACKAGE_CONTACT"); fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCH=OFF -DZT_SANITIZE=OFF -DZT_TSAN=OFF "${settings[@]}"
cmake --build "$BUILD" -j "${ZT_JOBS:-$(nproc)}"
rm -f "$BUILD"/tovak_*.deb
(cd "$BUILD" && cpack -G DEB)
for deb in "$BUILD"/tovak_*.deb; do
  lintian --fail-on error "$deb"
  echo "$deb"
done
