#!/bin/sh
# The board's uptime and load, as the system area reads them:
#   up <uptime>;<running>/<processes>;<load 1 min>;<load 5 min>;<load 15 min>
uptime=$(uptime -p 2>/dev/null)
if [ -z "$uptime" ]; then
	seconds=$(cut -d. -f1 /proc/uptime)
	uptime="up $((seconds / 86400)) days, $((seconds % 86400 / 3600)) hours, $((seconds % 3600 / 60)) minutes"
fi
read -r one five fifteen processes _ < /proc/loadavg
printf '%s;%s;%s;%s;%s' "$uptime" "$processes" "$one" "$five" "$fifteen"
