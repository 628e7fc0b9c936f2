#!/bin/sh
# Lays out the board of the demo's system area below $1/board: the files that the web service reads and writes
# below its system root (TOVAK_SYSTEM_ROOT), the maker's status scripts below $1/scripts, and stand-ins for reboot,
# systemctl, dmidecode and the init scripts that only note what they were asked in $1/board/calls.log, so that no
# request of the demo reboots, restarts or reconfigures the machine it runs on. Prints the variables to export.
set -eu
DEMO=$1
BOARD=$DEMO/board
mkdir -p "$BOARD/bin" "$BOARD/etc/init.d" "$BOARD/etc/systemd" "$BOARD/lib/systemd/system" "$BOARD/opt/Ulvenor/backup" \
  "$BOARD/opt/Ulvenor/Tovak/bin" "$DEMO/scripts/general" "$DEMO/scripts/ssl"
echo demo-board > "$BOARD/etc/hostname"
[ -e "$BOARD/etc/systemd/system.conf" ] || printf '[Manager]\nRuntimeWatchdogSec=10\nShutdownWatchdogSec=10min\n' \
  > "$BOARD/etc/systemd/system.conf"
# The installed unit as a board has it; the drop-in the web service writes beside it and the stand-ins' notes start
# afresh with every run of the demo.
cp "$(dirname "$0")/../Tovak/systemd/tovak.service" "$BOARD/lib/systemd/system/tovak.service"
rm -f "$BOARD/calls.log" "$BOARD/etc/systemd/system/tovak.service.d/watchdog.conf"
for stand_in in bin/reboot bin/systemctl bin/dmidecode etc/init.d/owserver etc/init.d/tovaksrv; do
  printf '#!/bin/sh\necho "$(basename "$0") $*" >> "%s/calls.log"\n' "$BOARD" > "$BOARD/$stand_in"
  chmod +x "$BOARD/$stand_in"
done
cat > "$DEMO/scripts/general/zt_check_memory_states.sh" <<'EOF'
#!/bin/sh
free -k | awk '/^Mem:/ {print "mem;" $2 ";" $3 ";" $4} /^Swap:/ {print "swap;" $2 ";" $3 ";" $4}'
EOF
cat > "$DEMO/scripts/general/zt_check_disk_states.sh" <<'EOF'
#!/bin/sh
df -k / | awk 'NR > 1 {print $1 ";" $2 ";" $3 ";" $4 ";" $5 ";" $6}'
EOF
cat > "$DEMO/scripts/general/zt_check_cpu_states.sh" <<'EOF'
#!/bin/sh
read -r one five fifteen rest < /proc/loadavg
echo "up $(cut -d. -f1 /proc/uptime) s;$rest;$one;$five;$fifteen"
EOF
cat > "$DEMO/scripts/general/zt_base_functions.sh" <<'EOF'
#!/bin/sh
[ "$1" = isTovakDaemonRunning ] && echo true
EOF
chmod +x "$DEMO/scripts/general/"*.sh
echo "export TOVAK_SYSTEM_ROOT='$BOARD'"
echo "export PATH='$BOARD/bin:$PATH'"
