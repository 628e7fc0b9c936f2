#!/bin/sh
# Prints the board's TLS certificate (https.crt beside this script), which .auth shows as the device's
# certificate; nothing when there is none.
certificate="$(dirname "$0")/https.crt"
[ -f "$certificate" ] && cat "$certificate"
exit 0
