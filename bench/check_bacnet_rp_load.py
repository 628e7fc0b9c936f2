#!/usr/bin/env python3
"""Checks the counts of the raw ReadProperty load generator against the bare stack (bench_bacnet_rp --serve):
requests for the served Analog Value are answered, requests for an object the device lacks come back as
errors, and requests to a port where nothing answers are retried and given up. No time is judged.

    check_bacnet_rp_load.py LOAD_GENERATOR BENCH_BACNET_RP
"""

import json
import socket
import subprocess
import sys


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def load(generator, port, *options):
    result = subprocess.run([generator, "--port", str(port), "--json"] + [str(o) for o in options],
                            capture_output=True, text=True, timeout=60, check=True)
    return json.loads(result.stdout)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    generator, bench = argv[1], argv[2]
    failures = []

    def expect(what, counts, **wanted):
        for key, value in wanted.items():
            if counts[key] != value:
                failures.append("%s: %s is %s, expected %s (%s)" % (what, key, counts[key], value, counts))

    port = free_port()
    server = subprocess.Popen([bench, "--serve", str(port)], stdout=subprocess.PIPE, text=True)
    try:
        if server.stdout.readline().strip() != "serving":
            print("the bare-stack server did not start", file=sys.stderr)
            return 1
        # (what, options, expected counts): one and several requests in flight on the served Analog Value,
        # then an Analog Value instance the device does not have.
        cases = [
            ("one in flight", ("--requests", 40, "--in-flight", 1),
             dict(requests=40, answered=40, errors=0, timed_out=0, unmatched=0, malformed=0)),
            ("sixteen in flight", ("--requests", 400, "--in-flight", 16),
             dict(requests=400, answered=400, errors=0, timed_out=0, unmatched=0, malformed=0)),
            ("unknown object", ("--requests", 30, "--in-flight", 4, "--instance", 4000000),
             dict(requests=30, answered=0, errors=30, timed_out=0, unmatched=0, malformed=0)),
        ]
        for what, options, wanted in cases:
            # Time-outs generous enough that a slow machine never retries.
            counts = load(generator, port, "--timeout-ms", 5000, *options)
            expect(what, counts, **wanted)
    finally:
        server.terminate()
        server.wait(timeout=10)

    # Nothing answers on the port now: every request is sent 1 + 2 times and given up.
    counts = load(generator, port, "--requests", 5, "--in-flight", 5, "--timeout-ms", 50, "--retries", 2)
    expect("no server", counts, requests=5, answered=0, errors=0, timed_out=5, retries=10)

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
