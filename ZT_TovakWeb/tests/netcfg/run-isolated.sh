#!/usr/bin/env bash
# Runs the network and time layer's tests in a user and network namespace of their own: the tests use fakes
# for every program that could change the network or the clock, and the namespaces keep a slip from reaching
# this machine (no network but a private loopback, no right to set the clock).
set -euo pipefail
if unshare -rn true 2>/dev/null; then
  exec unshare -rn "$@"
fi
echo "run-isolated: no user namespace here; running on the fakes alone" >&2
exec "$@"
