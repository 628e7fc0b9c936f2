#!/usr/bin/env bash
# Usage: wvdial-sends.sh DIALER-FILE SECTION...
# Prints what wvdial reports and sends to the modem for the dialer file and the sections named, as a board's modem
# scripts start it. The file is read through a copy whose Modem is a pseudo-terminal: its far end answers OK to
# every command and hangs up at the dialling, where wvdial is stopped; no modem is touched.
set -uo pipefail
file=$1
shift
dir=$(mktemp -d)
modem=
dialer=
trap 'kill $modem $dialer 2>/dev/null; rm -rf "$dir"' EXIT
ulimit -c 0
sed "s#^[[:space:]]*Modem[[:space:]]*=.*#Modem = $dir/modem#" "$file" > "$dir/wvdial.conf"
python3 -c '
import os, pty, select, sys
master, slave = pty.openpty()
os.symlink(os.ttyname(slave), sys.argv[1])
pending = b""
while select.select([master], [], [], 10)[0]:
    pending += os.read(master, 1024)
    while b"\r" in pending:
        line, pending = pending.split(b"\r", 1)
        if line.strip().upper().startswith(b"ATD"):
            sys.exit(0)
        if line.strip():
            os.write(master, line + b"\r\r\nOK\r\n")
' "$dir/modem" &
modem=$!
for _ in $(seq 50); do
  [ -e "$dir/modem" ] && break
  sleep 0.1
done
timeout 10 wvdial --config "$dir/wvdial.conf" --no-syslog "$@" > "$dir/out" 2>&1 &
dialer=$!
# wvdial ends by itself when a setting that it needs is missing; otherwise the modem ends at the dialling.
wait -n "$modem" "$dialer"
kill "$modem" "$dialer" 2>/dev/null
wait 2>/dev/null
modem=
dialer=
cat "$dir/out"
