#!/bin/sh
# Lays out the board of the demo below $1/board: the files that the web service reads and writes below its system
# root (TOVAK_SYSTEM_ROOT) for every area (the system's, and the network's and the time's as the sample board of
# ZT_TovakWeb/tests/netcfg/data/board has them), the maker's scripts below $1/scripts, the machine's time-zone
# database to read, and stand-ins for every program the service starts (reboot, systemctl, dmidecode, the init
# scripts, ifup, wpa_action, resolvconf, the router's restart, date when it is to set the clock) that only note
# what they were asked in $1/board/calls.log, so that no request of the demo reboots, restarts, reconfigures or
# sets the clock of the machine it runs on. The status scripts answer as a board with Ethernet, Wi-Fi and a modem
# does. Prints the variables to export.
set -eu
DEMO=$1
BOARD=$DEMO/board
SAMPLE=$(dirname "$0")/../ZT_TovakWeb/tests/netcfg/data/board
mkdir -p "$BOARD/bin" "$BOARD/etc/init.d" "$BOARD/etc/systemd" "$BOARD/lib/systemd/system" "$BOARD/opt/Ulvenor/backup" \
  "$BOARD/opt/Ulvenor/Tovak/bin" "$BOARD/etc/network/interfaces.d" "$BOARD/usr/share" "$BOARD/sys/block/mmcblk0/device" \
  "$DEMO/scripts/general" "$DEMO/scripts/ssl" "$DEMO/scripts/network" "$DEMO/scripts/wifi" "$DEMO/scripts/modem"
# The network's and the time's files start afresh with every run of the demo, as its database does.
cp -R "$SAMPLE/root/." "$BOARD/"
cp -R "$SAMPLE/scripts/." "$DEMO/scripts/"
ln -sfn /usr/share/zoneinfo "$BOARD/usr/share/zoneinfo"
ln -sfn /usr/share/zoneinfo/Etc/UTC "$BOARD/etc/localtime"
# The card's identification register, from which the unit id is read.
echo 1b534d30303030301011223344556677 > "$BOARD/sys/block/mmcblk0/device/cid"
echo demo-board > "$BOARD/etc/hostname"
[ -e "$BOARD/etc/systemd/system.conf" ] || printf '[Manager]\nRuntimeWatchdogSec=10\nShutdownWatchdogSec=10min\n' \
  > "$BOARD/etc/systemd/system.conf"
# The installed unit as a board has it; the drop-in the web service writes beside it and the stand-ins' notes start
# afresh with every run of the demo.
cp "$(dirname "$0")/../Tovak/systemd/tovak.service" "$BOARD/lib/systemd/system/tovak.service"
rm -f "$BOARD/calls.log" "$BOARD/etc/systemd/system/tovak.service.d/watchdog.conf"
for stand_in in "$BOARD/bin/reboot" "$BOARD/bin/systemctl" "$BOARD/bin/dmidecode" "$BOARD/etc/init.d/owserver" \
  "$BOARD/etc/init.d/tovaksrv" "$BOARD/bin/ifup" "$BOARD/bin/wpa_action" "$BOARD/bin/resolvconf" \
  "$DEMO/scripts/network/zt_restart_router.sh"; do
  printf '#!/bin/sh\necho "$(basename "$0") $*" >> "%s/calls.log"\n' "$BOARD" > "$stand_in"
  chmod +x "$stand_in"
done
# date tells the time as the machine's own does, and only notes a request to set the clock.
printf '#!/bin/sh\ncase " $* " in *" --set "*|*" -s "*) echo "date $*" >> "%s/calls.log" ;; *) exec /bin/date "$@" ;; esac\n' \
  "$BOARD" > "$BOARD/bin/date"
chmod +x "$BOARD/bin/date"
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
case "$1" in
  isTovakDaemonRunning) echo true ;;
  getIp4) echo 172.16.0.10 ;;
  getSubmask4) echo 255.255.0.0 ;;
esac
EOF
# The state of the board's interfaces, as its own scripts print it.
cat > "$DEMO/scripts/network/zt_check_interfaces.sh" <<'EOF'
#!/bin/sh
echo "EthernetPresent WirelessPresent ModemPresent 192.168.1.50 Ethernet2Present 172.16.0.10"
EOF
cat > "$DEMO/scripts/wifi/zt_check_hostapd_state.sh" <<'EOF'
#!/bin/sh
echo "true TovakAP"
EOF
cat > "$DEMO/scripts/wifi/zt_check_wifi_states.sh" <<'EOF'
#!/bin/sh
echo "1;aa:bb:cc:dd:ee:01;Office;-;-;-48;WPA2-PSK;CONNECTED;192.168.1.77"
EOF
cat > "$DEMO/scripts/modem/zt_check_modem_state.sh" <<'EOF'
#!/bin/sh
echo "ModemPresent ModemConnected -67 10.64.0.2 LTE"
EOF
# A self-signed certificate for the subject given (as openssl's -subj takes it, or a bare common name), with its
# request beside it, in the demo's own scripts directory.
cat > "$DEMO/scripts/ssl/zt_create_self_signed_for_ip.sh" <<'EOF'
#!/bin/sh
set -eu
dir=$(dirname "$0")
case "$1" in /*) subject=$1 ;; *) subject="/CN=$1" ;; esac
openssl req -new -newkey rsa:2048 -nodes -subj "$subject" -keyout "$dir/tovakserverIP.key" \
  -out "$dir/tovakserverIP.csr" 2>/dev/null
chmod 600 "$dir/tovakserverIP.key"
openssl x509 -req -days 365 -in "$dir/tovakserverIP.csr" -signkey "$dir/tovakserverIP.key" \
  -out "$dir/tovakserverIP.crt" 2>/dev/null
EOF
chmod +x "$DEMO/scripts/general/"*.sh "$DEMO/scripts/network/"*.sh "$DEMO/scripts/wifi/"*.sh \
  "$DEMO/scripts/modem/"*.sh "$DEMO/scripts/ssl/"*.sh
echo "export TOVAK_SYSTEM_ROOT='$BOARD'"
echo "export PATH='$BOARD/bin:$PATH'"
