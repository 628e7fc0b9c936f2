#!/usr/bin/env python3
"""Reads wrk's output (run with --latency) from standard input and prints one line of JSON: the requests per
second, the p50 and p99 latencies in milliseconds, the requests made, the non-2xx/3xx answers and the socket errors
(connect, read, write and time-out together)."""
import json
import re
import sys

UNITS = {"us": 0.001, "ms": 1.0, "s": 1000.0}


def latency(text, percentile):
    match = re.search(r"\s%s%%\s+([0-9.]+)(us|ms|s)" % percentile, text)
    return float(match.group(1)) * UNITS[match.group(2)] if match else None


text = sys.stdin.read()
rate = re.search(r"Requests/sec:\s+([0-9.]+)", text)
requests = re.search(r"(\d+) requests in", text)
errors = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
socket_errors = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", text)
print(json.dumps({
    "rate": float(rate.group(1)) if rate else 0.0,
    "p50_ms": latency(text, 50),
    "p99_ms": latency(text, 99),
    "requests": int(requests.group(1)) if requests else 0,
    "non_2xx": int(errors.group(1)) if errors else 0,
    "socket_errors": sum(int(count) for count in socket_errors.groups()) if socket_errors else 0,
}))
