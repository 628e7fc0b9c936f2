#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need, and the further packages that its
# arguments name (scripts/package.sh adds the package checker).
# Safe to run again: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-14-dev lld-14
  libpoco-dev libsqlite3-dev sqlite3 libssl-dev libsystemd-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  tshark jq libxml2-utils python3
  faketime socat openssl curl wrk chromium
  ifupdown tzdata iproute2 wpasupplicant hostapd busybox wvdial
  owserver ow-shell libownet-dev libusb-1.0-0-dev
  libmodbus-dev python3-pymodbus python3-serial python3-serial-asyncio python3-websockets
  libpaho-mqtt-dev libpaho-mqttpp-dev libjsoncpp-dev mosquitto mosquitto-clients python3-pyftpdlib
)
PACKAGES+=("$@")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "install-deps: installing ${missing[*]}"
  # tshark asks whether non-root users may capture; answer it up front.
  echo "wireshark-common wireshark-common/install-setuid boolean false" | $SUDO debconf-set-selections
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "install-deps: all packages present"
fi

# The npm peers need Node.js; the machine image brings its own, Debian's is the fallback.
if ! command -v node >/dev/null 2>&1; then
  $([ "$(id -u)" -ne 0 ] && echo sudo) apt-get install -y -q nodejs npm
fi
