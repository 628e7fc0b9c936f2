#!/usr/bin/env bash
# Runs the network and time layer's tests in a user and network namespace of their own: the tests use fakes
# for every program that could change the network or the clock, and the namespaces keep a slip from reaching
# this machine (no network but a private loopback, no right to set the clock). Only there do the tests start
# the board's daemons (wpa_supplicant, hostapd, udhcpd) on the files they wrote.
set -euo pipefail
if unshare -rn true 2>/dev/null; then
  exec unshare -rn env ZT_NETCFG_ISOLATED=1 "$@"
fi
echo "run-isolated: no user namespace here; running on the fakes alone" >&2
exec "$@"
