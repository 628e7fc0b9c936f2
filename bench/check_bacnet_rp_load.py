#!/usr/bin/env python3
"""Checks the counts of the raw ReadProperty load generator against its own canned-answer responder
(bacnet_rp_load --echo) and the bare stack (bench_bacnet_rp --serve): every request gets its answer, requests
for an object the device lacks come back as errors, and requests to a port where nothing answers are retried
and given up. No time is judged.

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

    def answered(requests, in_flight):
        return (("--requests", requests, "--in-flight", in_flight),
                dict(requests=requests, answered=requests, errors=0, timed_out=0, unmatched=0, malformed=0))

    # (server, its command without the port, [(what, options, expected counts)]): the canned-answer responder
    # that shows the generator's own ceiling answers every request, in and out of batches; the bare stack
    # answers one and several requests in flight on the served Analog Value, and refuses an Analog Value
    # instance the device does not have.
    servers = [
        ("the canned-answer responder", [generator, "--echo"], [
            ("canned answers, one in flight",) + answered(2000, 1),
            ("canned answers, 64 in flight",) + answered(2000, 64),
        ]),
        ("the bare-stack server", [bench, "--serve"], [
            ("one in flight",) + answered(40, 1),
            ("sixteen in flight",) + answered(400, 16),
            ("unknown object", ("--requests", 30, "--in-flight", 4, "--instance", 4000000),
             dict(requests=30, answered=0, errors=30, timed_out=0, unmatched=0, malformed=0)),
        ]),
    ]
    for server, command, cases in servers:
        port = free_port()
        process = subprocess.Popen(command + [str(port)], stdout=subprocess.PIPE, text=True)
        try:
            if process.stdout.readline().strip() != "serving":
                print("%s did not start" % server, file=sys.stderr)
                return 1
            for what, options, wanted in cases:
                # Time-outs generous enough that a slow machine never retries.
                counts = load(generator, port, "--timeout-ms", 5000, *options)
                expect(what, counts, **wanted)
        finally:
            process.terminate()
            process.wait(timeout=10)

    # Nothing answers on the port now: every request is sent 1 + 2 times and given up.
    counts = load(generator, port, "--requests", 5, "--in-flight", 5, "--timeout-ms", 50, "--retries", 2)
    expect("no server", counts, requests=5, answered=0, errors=0, timed_out=5, retries=10)

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
