#!/bin/bash
# Which interfaces the board has and the addresses of its Ethernet ports, as the networking
# status reads them, one line of six words:
#   EthernetPresent|EthernetAbsent WirelessPresent|WirelessAbsent ModemPresent|ModemAbsent
#   <address of port 1>|None Ethernet2Present|Ethernet2Absent <address of port 2>|None
. "$(dirname "$0")/../general/zt_base_functions.sh"

port() {
	local device address
	device=$(ethernetDevice "$1")
	if [ -z "$device" ]; then
		echo "$2Absent None"
		return
	fi
	address=$(getIp4 "eth$(($1 - 1))")
	echo "$2Present ${address:-None}"
}

wireless=WirelessAbsent
modem=ModemAbsent
for path in /sys/class/net/*; do
	[ -e "$path/wireless" ] || [ -e "$path/phy80211" ] && wireless=WirelessPresent
	case "${path##*/}" in ppp*|wwan*) modem=ModemPresent ;; esac
done
read -r first firstAddress <<< "$(port 1 Ethernet)"
echo "$first $wireless $modem $firstAddress $(port 2 Ethernet2)"
