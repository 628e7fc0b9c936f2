#!/bin/sh
# Whether the board's access point runs, and its SSID, as the networking status reads them:
# "true <ssid>" while hostapd runs, "false" otherwise (also on a board without hostapd).
if command -v systemctl >/dev/null 2>&1 && systemctl is-active --quiet hostapd.service 2>/dev/null; then
	ssid=$(sed -n 's/^ssid=//p' /etc/hostapd/hostapd.conf 2>/dev/null | head -n 1)
	echo "true $ssid"
else
	echo false
fi
