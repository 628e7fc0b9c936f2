#!/usr/bin/python3
"""A Modbus server that misbehaves on command, for the tests of a master under its server's faults.

Over TCP it listens on the port of 127.0.0.1 given as its one argument or a free one, and prints
"listening tcp 127.0.0.1 PORT" first; with the arguments "rtu DEVICE" it serves RTU frames on the serial device
(one side of a pseudo-terminal pair) and prints "listening rtu DEVICE" first. It answers "read holding registers"
(function 3) and "write multiple registers" (function 16) of any slave id with every register holding one value
unless set on its own. Then it reads one command per line on standard input and answers each with one line, "ok ...":

    value N        every register holds N from now on (the registers set on their own keep theirs)
    register A N   holding register A holds N (a 16-bit number; a negative one is taken as its two's complement)
    get A          answers "ok N" with what holding register A holds now
    delay MS       every answer is sent MS milliseconds after its request came (0: at once); the answers keep
                   their order, so a master that gives up on one reads it later
    close 0|1      1: the TCP connection is closed after each answer
    unit N         every answer carries the slave id N instead of the request's (-1: the request's again)
    silent N       requests to slave N are neither carried out nor answered, as by a device that is gone (-1: all
                   slaves answer again)
    writes MODE    how writes are answered: "take" (carried out, the default), "exception N" (not carried out,
                   exception N answered), "echo D" (carried out D registers further on, and that address echoed)
    noise MS       RTU: random octets go on the line for MS milliseconds, as from a faulty device; a request heard
                   meanwhile is drowned in them and gets no answer. "noise 0" ends the noise and answers
                   "ok MARK": sixteen random octets (in hex) that go on the line after the last noise octet, so
                   that whoever reads the other end knows when the noise has passed it
    count [N]      answers "ok REQUESTS CONNECTIONS", or with N "ok REQUESTS" of the requests to slave N

The end of standard input ends it.
"""

import asyncio
import os
import queue
import select
import struct
import sys
import termios
import threading
import time
import tty


class State:
    value = 0
    registers = {}
    delay = 0.0
    close = False
    unit = -1
    silent = -1
    writes = ("take", 0)
    asked = {}
    noise_until = 0.0
    line = -1
    requests = 0
    connections = 0


NOISE = threading.Lock()
"""Held by the line's writer while it puts noise on the line, and by whoever writes the mark of its end."""


def noisy():
    return time.monotonic() < State.noise_until


def holding(address):
    return State.registers.get(address, State.value) & 0xFFFF


def answer_body(function, data):
    """The PDU that answers the request's function code and data."""
    if function == 3 and len(data) >= 4:
        address, count = struct.unpack(">HH", data[:4])
        return bytes([3, 2 * count]) + struct.pack(">" + "H" * count, *[holding(address + i) for i in range(count)])
    if function == 16 and len(data) >= 5:
        address, count, octets = struct.unpack(">HHB", data[:5])
        mode, number = State.writes
        if mode == "exception":
            return bytes([16 | 0x80, number])
        if mode == "echo":
            address = (address + number) & 0xFFFF
        for i, word in enumerate(struct.unpack(">" + "H" * count, data[5:5 + 2 * count])):
            State.registers[address + i] = word
        return bytes([16]) + struct.pack(">H", address) + data[2:4]
    return bytes([function | 0x80, 1])


def heard(unit):
    """Counts the request to the slave; False when the slave is silent."""
    State.asked[unit] = State.asked.get(unit, 0) + 1
    return unit != State.silent


def unit_of(request_unit):
    return request_unit if State.unit < 0 else State.unit


async def serve(reader, writer):
    State.connections += 1
    pending = []
    try:
        while True:
            header = await reader.readexactly(7)
            tid, protocol, length, unit = struct.unpack(">HHHB", header)
            pdu = await reader.readexactly(length - 1)
            State.requests += 1
            if not heard(unit):
                continue
            body = answer_body(pdu[0], pdu[1:])
            answer = struct.pack(">HHHB", tid, protocol, len(body) + 1, unit_of(unit)) + body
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


def crc16(data):
    crc = 0xFFFF
    for octet in data:
        crc ^= octet
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes([crc & 0xFF, crc >> 8])


def rtu_length(frame):
    """The length of the request frame that starts the octets, None when it is no request this server knows."""
    if frame[1] in (3, 6):
        return 8
    if frame[1] == 16:
        return 9 + frame[6] if len(frame) >= 7 else 7
    return None


def serve_rtu(fd, answers):
    pending = b""
    while True:
        ready, _, _ = select.select([fd], [], [], 0.02)
        if ready:
            pending += os.read(fd, 512)
        while len(pending) >= 4:
            length = rtu_length(pending)
            if length is None:
                pending = pending[1:]
                continue
            if len(pending) < length:
                break
            frame = pending[:length]
            if crc16(frame[:-2]) != frame[-2:]:
                pending = pending[1:]
                continue
            pending = pending[length:]
            State.requests += 1
            if not heard(frame[0]):
                continue
            if noisy():
                # On a line the noise holds, the answer would be lost in it; sent after the noise, it would
                # be a late answer taken for the next request's.
                continue
            answer = bytes([unit_of(frame[0])]) + answer_body(frame[1], frame[2:-2])
            answers.put((time.monotonic() + State.delay, answer + crc16(answer)))


def send_rtu(fd, answers):
    while True:
        try:
            due, answer = answers.get(timeout=0.01)
        except queue.Empty:
            due, answer = None, None
        with NOISE:
            while noisy():
                os.write(fd, os.urandom(16))
                time.sleep(0.005)
                answer = None
        if answer is None:
            continue
        time.sleep(max(0.0, due - time.monotonic()))
        os.write(fd, answer)


def command(line):
    words = line.split()
    if not words:
        return "ok"
    if words[0] == "value":
        State.value = int(words[1])
    elif words[0] == "register":
        State.registers[int(words[1])] = int(words[2]) & 0xFFFF
    elif words[0] == "get":
        return "ok %d" % holding(int(words[1]))
    elif words[0] == "delay":
        State.delay = int(words[1]) / 1000.0
    elif words[0] == "close":
        State.close = words[1] == "1"
    elif words[0] == "unit":
        State.unit = int(words[1])
    elif words[0] == "noise":
        State.noise_until = time.monotonic() + int(words[1]) / 1000.0
        if int(words[1]) == 0:
            # Once the writer has left its noise, the mark follows its last octet on the line; the socat relay
            # and the line's buffers may still hold noise when this answers, but none comes after the mark.
            mark = os.urandom(16)
            with NOISE:
                if State.line >= 0:
                    os.write(State.line, mark)
            return "ok " + mark.hex()
    elif words[0] == "silent":
        State.silent = int(words[1])
    elif words[0] == "writes":
        State.writes = (words[1], int(words[2]) if len(words) > 2 else 0)
    elif words[0] == "count":
        if len(words) > 1:
            return "ok %d" % State.asked.get(int(words[1]), 0)
        return "ok %d %d" % (State.requests, State.connections)
    return "ok"


async def control():
    loop = asyncio.get_running_loop()
    while True:
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line:
            return
        print(command(line), flush=True)


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", int(sys.argv[1]) if len(sys.argv) > 1 else 0)
    print("listening tcp 127.0.0.1 %d" % server.sockets[0].getsockname()[1], flush=True)
    await control()
    server.close()


def main_rtu(device):
    fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    termios.tcflush(fd, termios.TCIOFLUSH)
    State.line = fd
    answers = queue.Queue()
    for work in (serve_rtu, send_rtu):
        threading.Thread(target=work, args=(fd, answers), daemon=True).start()
    print("listening rtu %s" % device, flush=True)
    for line in sys.stdin:
        print(command(line), flush=True)


if len(sys.argv) > 2 and sys.argv[1] == "rtu":
    main_rtu(sys.argv[2])
else:
    asyncio.run(main())
