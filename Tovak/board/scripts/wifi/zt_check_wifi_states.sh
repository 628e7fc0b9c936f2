#!/bin/sh
# The Wi-Fi networks that the client sees, one line each, as the networking status reads them:
#   <n>;<bssid>;<ssid>;<frequency>;<flags>;<signal>;<authentication>;CONNECTED|DISCONNECTED[;<address>]
# from wpa_cli; nothing on a board without a Wi-Fi client.
command -v wpa_cli >/dev/null 2>&1 || exit 0
[ -e /sys/class/net/wlan0/wireless ] || exit 0
current=$(wpa_cli -i wlan0 status 2>/dev/null | sed -n 's/^bssid=//p')
address=$(ip -4 -o addr show dev wlan0 2>/dev/null | awk '{ split($4, a, "/"); print a[1]; exit }')
wpa_cli -i wlan0 scan_results 2>/dev/null | awk -F '\t' -v current="$current" -v address="$address" '
	NR > 1 && $5 != "" {
		auth = $4 ~ /WPA2/ ? "WPA2-PSK" : $4 ~ /WPA/ ? "WPA-PSK" : $4 ~ /WEP/ ? "WEP" : "OPEN"
		if ($1 == current && address != "")
			printf "%d;%s;%s;%s;%s;%s;%s;CONNECTED;%s\n", NR - 1, $1, $5, $2, $4, $3, auth, address
		else
			printf "%d;%s;%s;%s;%s;%s;%s;DISCONNECTED\n", NR - 1, $1, $5, $2, $4, $3, auth
	}'
