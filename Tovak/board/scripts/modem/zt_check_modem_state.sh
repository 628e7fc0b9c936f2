#!/bin/sh
# The mobile modem's state, as the networking status reads it:
#   ModemPresent|ModemAbsent ModemConnected|ModemDisconnected <signal> <address>|None [<system>]
# A board without a modem interface (ppp*, wwan*) has no modem; the signal strength is not known here.
for path in /sys/class/net/ppp* /sys/class/net/wwan*; do
	[ -e "$path" ] || continue
	device=${path##*/}
	address=$(ip -4 -o addr show dev "$device" 2>/dev/null | awk '{ split($4, a, "/"); print a[1]; exit }')
	if [ -n "$address" ]; then
		echo "ModemPresent ModemConnected 0 $address"
	else
		echo "ModemPresent ModemDisconnected 0 None"
	fi
	exit 0
done
echo "ModemAbsent ModemDisconnected 0 None"
