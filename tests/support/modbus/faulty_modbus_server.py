#!/usr/bin/python3
"""A Modbus TCP server that misbehaves on command, for the tests of a master under its server's faults.

It answers "read holding registers" (function 3) of any slave id with every register holding one value, on the
port of 127.0.0.1 given as its one argument or a free one, and prints "listening tcp 127.0.0.1 PORT" first. Then it reads one command per line on
standard input and answers each with one line, "ok ...":

    value N        every register holds N from now on
    delay MS       every answer is sent MS milliseconds after its request came (0: at once); the answers of
                   one connection keep their order, so a master that gives up on one reads it later
    close 0|1      1: the connection is closed after each answer
    count          answers "ok REQUESTS CONNECTIONS"

The end of standard input ends it.
"""

import asyncio
import struct
import sys


class State:
    value = 0
    delay = 0.0
    close = False
    requests = 0
    connections = 0


async def serve(reader, writer):
    State.connections += 1
    pending = []
    try:
        while True:
            header = await reader.readexactly(7)
            tid, protocol, length, unit = struct.unpack(">HHHB", header)
            pdu = await reader.readexactly(length - 1)
            State.requests += 1
            function = pdu[0]
            if function == 3:
                count = struct.unpack(">H", pdu[3:5])[0]
                body = bytes([3, 2 * count]) + struct.pack(">" + "H" * count, *([State.value] * count))
            else:
                body = bytes([function | 0x80, 1])
            answer = struct.pack(">HHHB", tid, protocol, len(body) + 1, unit) + body
            due = asyncio.get_running_loop().time() + State.delay
            close = State.close
            previous = pending[-1] if pending else None

            async def send(answer=answer, due=due, close=close, previous=previous):
                if previous:
                    await previous
                await asyncio.sleep(max(0.0, due - asyncio.get_running_loop().time()))
                writer.write(answer)
                await writer.drain()
                if close:
                    writer.close()

            pending.append(asyncio.ensure_future(send()))
            if close:
                await pending[-1]
                return
    except (asyncio.IncompleteReadError, ConnectionError):
        pass
    finally:
        for task in pending:
            try:
                await task
            except ConnectionError:
                pass
        writer.close()


async def control():
    loop = asyncio.get_running_loop()
    while True:
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line:
            return
        words = line.split()
        if words[0] == "value":
            State.value = int(words[1])
        elif words[0] == "delay":
            State.delay = int(words[1]) / 1000.0
        elif words[0] == "close":
            State.close = words[1] == "1"
        if words[0] == "count":
            print("ok %d %d" % (State.requests, State.connections), flush=True)
        else:
            print("ok", flush=True)


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", int(sys.argv[1]) if len(sys.argv) > 1 else 0)
    print("listening tcp 127.0.0.1 %d" % server.sockets[0].getsockname()[1], flush=True)
    await control()
    server.close()


asyncio.run(main())
