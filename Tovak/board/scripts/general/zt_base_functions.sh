#!/bin/bash
# Functions of the board's scripts, sourced by them; run as
#   bash zt_base_functions.sh <function> [argument]
# it prints what the function prints. The daemon asks isTovakDaemonRunning (the system area) and
# getIp4 and getSubmask4 of eth0 and eth1 (the Ethernet setup).

# The interface of Ethernet port 1 or 2: eth0 and eth1 where the board names them so, otherwise
# the first and second Ethernet interface of the machine (a device of its own, not wireless), in
# the order of their names. Prints nothing when the board has no such port.
ethernetDevice() {
	local port=$1
	if [ -e "/sys/class/net/eth$((port - 1))" ]; then
		echo "eth$((port - 1))"
		return
	fi
	local n=0 path name
	for path in /sys/class/net/*; do
		name=${path##*/}
		[ -e "$path/device" ] && [ ! -e "$path/wireless" ] && [ ! -e "$path/phy80211" ] || continue
		n=$((n + 1))
		if [ "$n" -eq "$port" ]; then
			echo "$name"
			return
		fi
	done
}

# The interface that the daemon names: eth0 and eth1 stand for the Ethernet ports.
boardInterface() {
	case "$1" in
		eth0) ethernetDevice 1 ;;
		eth1) ethernetDevice 2 ;;
		*) echo "$1" ;;
	esac
}

# The first IPv4 address of the interface, with its prefix length ("10.0.0.5/24"); nothing without one.
ipv4WithPrefix() {
	local device
	device=$(boardInterface "$1")
	[ -n "$device" ] || return 0
	ip -4 -o addr show dev "$device" scope global 2>/dev/null | awk '{ print $4; exit }'
}

getIp4() {
	local address
	address=$(ipv4WithPrefix "$1")
	echo "${address%/*}"
}

getSubmask4() {
	local address prefix mask="" bits
	address=$(ipv4WithPrefix "$1")
	[ -n "$address" ] || { echo; return 0; }
	prefix=${address#*/}
	for _ in 1 2 3 4; do
		if [ "$prefix" -ge 8 ]; then bits=255; prefix=$((prefix - 8))
		else bits=$(( (256 - (1 << (8 - prefix))) & 255 )); prefix=0
		fi
		mask="$mask${mask:+.}$bits"
	done
	echo "$mask"
}

# "true" while the unit runs the daemon.
isTovakDaemonRunning() {
	if systemctl is-active --quiet tovak.service; then echo true; else echo false; fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ] && [ $# -gt 0 ]; then
	case "$1" in
		ethernetDevice|getIp4|getSubmask4|isTovakDaemonRunning) "$@" ;;
		*) echo "no such function: $1" >&2; exit 2 ;;
	esac
fi
