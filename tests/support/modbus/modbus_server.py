#!/usr/bin/python3
"""A Modbus slave for the bus tests, served by pymodbus (Debian's python3-pymodbus).

It serves one or more slave ids over TCP on a loopback port or over RTU on a serial device (one side of a
socat pseudo-terminal pair), each slave with coils, discrete inputs, holding and input registers at the
protocol addresses 0 to 999, all 0 at start.

    modbus_server.py tcp [--slaves 1,2]               listens on a free port of 127.0.0.1
    modbus_server.py rtu DEVICE [--baud 38400] [--slaves 1,2]
    (--verbose shows pymodbus's own log on standard error)

The first line it prints is "listening tcp 127.0.0.1 PORT" or "listening rtu DEVICE". Then it reads one
command per line on standard input and answers each with one line, "ok ..." or "error TEXT":

    set SLAVE TABLE ADDRESS VALUE...   TABLE is co, di, hr or ir; registers are 16-bit numbers (0x.. allowed)
    get SLAVE TABLE ADDRESS COUNT      answers "ok V1 V2 ..." with what the table holds now
    pause                              requests are taken in but not answered (the master times out)
    resume                             requests are answered again
    count                              answers "ok REQUESTS CONNECTIONS": requests taken in (answered or not)
                                       and TCP connections accepted since start
    quit                               ends the server (so does the end of standard input)

It is run by hand the same way, typing the commands.
"""

import argparse
import asyncio
import logging
import os
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.exceptions import NoSuchSlaveException
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server.async_io import ModbusConnectedRequestHandler, ModbusSerialServer, ModbusTcpServer

TABLES = {"co": 1, "di": 2, "hr": 3, "ir": 4}
SIZE = 1000


class Counters:
    requests = 0
    connections = 0
    paused = False


class ControlledContext(ModbusServerContext):
    """Counts every request that reaches a slave and, while paused, lets none be answered."""

    def __getitem__(self, slave):
        Counters.requests += 1
        if Counters.paused:
            raise NoSuchSlaveException("paused")
        return super().__getitem__(slave)


class CountingHandler(ModbusConnectedRequestHandler):
    def connection_made(self, transport):
        Counters.connections += 1
        super().connection_made(transport)


def new_slave():
    return ModbusSlaveContext(
        co=ModbusSequentialDataBlock(0, [0] * SIZE),
        di=ModbusSequentialDataBlock(0, [0] * SIZE),
        hr=ModbusSequentialDataBlock(0, [0] * SIZE),
        ir=ModbusSequentialDataBlock(0, [0] * SIZE),
        zero_mode=True,
    )


def command(context, words):
    if not words:
        return "error empty command"
    verb = words[0]
    if verb == "pause":
        Counters.paused = True
        return "ok"
    if verb == "resume":
        Counters.paused = False
        return "ok"
    if verb == "count":
        return "ok %d %d" % (Counters.requests, Counters.connections)
    if verb in ("set", "get"):
        if len(words) < 5:
            return "error %s needs SLAVE TABLE ADDRESS and values" % verb
        slave = int(words[1], 0)
        table = TABLES.get(words[2])
        if table is None:
            return "error unknown table %s" % words[2]
        # The map is reached without the pause and the counting that the masters' requests go through.
        store = ModbusServerContext.__getitem__(context, slave)
        address = int(words[3], 0)
        if verb == "set":
            values = [int(word, 0) for word in words[4:]]
            if any(value < 0 or value > 0xFFFF for value in values) or address + len(values) > SIZE:
                return "error value or address out of range"
            store.setValues(table, address, values)
            return "ok"
        count = int(words[4], 0)
        if address + count > SIZE:
            return "error address out of range"
        return " ".join(["ok"] + [str(int(value)) for value in store.getValues(table, address, count)])
    return "error unknown command %s" % verb


async def main():
    parser = argparse.ArgumentParser(description="Modbus slave for the bus tests")
    parser.add_argument("mode", choices=["tcp", "rtu"])
    parser.add_argument("device", nargs="?", help="serial device (rtu)")
    parser.add_argument("--slaves", default="1", help="comma-separated slave ids")
    parser.add_argument("--baud", type=int, default=38400)
    parser.add_argument("--verbose", action="store_true", help="pymodbus's own log on standard error")
    args = parser.parse_args()
    # A master closing its connection is logged as an error by pymodbus; that is the masters' normal way.
    if args.verbose:
        logging.basicConfig(level=logging.DEBUG)
    else:
        logging.disable(logging.ERROR)

    slaves = {int(s, 0): new_slave() for s in args.slaves.split(",")}
    context = ControlledContext(slaves=slaves, single=False)
    loop = asyncio.get_running_loop()

    if args.mode == "tcp":
        server = ModbusTcpServer(context, address=("127.0.0.1", 0), handler=CountingHandler, ignore_missing_slaves=True)
        asyncio.create_task(server.serve_forever())
        await server.serving
        port = server.server.sockets[0].getsockname()[1]
        print("listening tcp 127.0.0.1 %d" % port, flush=True)
    else:
        if not args.device:
            parser.error("rtu needs the serial device")
        server = ModbusSerialServer(context, framer=ModbusRtuFramer, port=args.device, baudrate=args.baud,
                                    ignore_missing_slaves=True)
        await server.start()
        print("listening rtu %s" % args.device, flush=True)

    done = loop.create_future()

    def on_input():
        line = sys.stdin.readline()
        if not line or line.strip() == "quit":
            if not done.done():
                done.set_result(None)
            return
        try:
            reply = command(context, line.split())
        except Exception as exc:  # a malformed command is answered, not fatal
            reply = "error %s" % exc
        print(reply, flush=True)

    loop.add_reader(sys.stdin.fileno(), on_input)
    await done
    # pymodbus's own shut-down waits on the handlers of open connections; nothing is left to save.
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    asyncio.run(main())
