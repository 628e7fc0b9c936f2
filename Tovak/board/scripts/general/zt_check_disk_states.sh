#!/bin/sh
# The root file system's size, use and room in kilobytes, as the system area reads them:
#   <device>;<total>kB;<used>kB;<available>kB;<use>%;/
exec df -kP / | awk 'NR == 2 { printf "%s;%skB;%skB;%skB;%s;/\n", $1, $2, $3, $4, $5 }'
