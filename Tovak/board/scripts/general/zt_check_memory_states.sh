#!/bin/sh
# Memory and swap of the board in kilobytes, from /proc/meminfo, as the system area reads them:
#   mem;<total>;<used>;<free>
#   swap;<total>;<used>;<free>
# Memory that the kernel can hand out at once (MemAvailable: free, and caches it can drop) counts as free.
exec awk '
	/^MemTotal:/ { total = $2 } /^MemFree:/ { free = $2 } /^MemAvailable:/ { available = $2; seen = 1 }
	/^SwapTotal:/ { swapTotal = $2 } /^SwapFree:/ { swapFree = $2 }
	END {
		if (!seen) available = free
		printf "mem;%d;%d;%d\n", total, total - available, available
		printf "swap;%d;%d;%d\n", swapTotal, swapTotal - swapFree, swapFree
	}' /proc/meminfo
