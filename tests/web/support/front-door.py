#!/usr/bin/env python3
"""Clients that the web front door meets on a hostile network, for the process tests.

  front-door.py raw PORT [--tls] [--wait S]       sends stdin as it is and prints every octet received until the
                                                  server closes or stays silent for S seconds (default 2)
  front-door.py slow HTTP HTTPS SOURCE COUNT S    from the address SOURCE, COUNT connections to each port for up to
                                                  S seconds: those to HTTP send a request head one octet every two
                                                  seconds, those to HTTPS connect and never send; prints
                                                  "opened N", then "closed N after T s" once the server has ended
                                                  them all (or "open N" when S runs out)
  front-door.py attack KIND PORT SOURCE COUNT S   from the address SOURCE, COUNT connections to PORT for up to S
                                                  seconds, each opened again once the server ends it; KIND is
                                                    head      a request head one octet every two seconds
                                                    handshake a TLS ClientHello, then nothing
                                                    silent    nothing at all (opened again within a quarter
                                                              of a second of its end)
                                                    keepalive a valid request every eight seconds, its answer
                                                              read at once
                                                    body      a token request announcing 60000 octets of
                                                              body, then one octet every five seconds
                                                    read      2000 pipelined requests, then 1 KB read every
                                                              four seconds
                                                    halfhello half of a TLS ClientHello, then nothing (opened
                                                              again as silent ones are)
                                                  SOURCE A.B.C.D+N spreads the connections over N addresses from
                                                  A.B.C.D on; prints "opened N" once all are open, then "ended N"
                                                  with the number of connections the server ended in the time
  front-door.py late PORT COUNT DELAY             COUNT TLS connections that complete their handshakes, then
                                                  each its first request DELAY seconds later, all at the same
                                                  moment; prints "handshaken N", then "answered A of N" with
                                                  the requests answered 200
  front-door.py guess PORT SOURCE INTERVAL S USER from each address of SOURCE (as above), a wrong password for USER
                                                  every INTERVAL seconds for S seconds, as basic credentials of an
                                                  API request over a kept TLS connection; prints "guessing", then
                                                  "statuses" and each status with its count
  front-door.py flush PORT ROUNDS USER PASSWORD   ROUNDS times four wrong passwords for USER and one for each of 64
                                                  made-up names, each from a fresh address of 127.1.0.0/16, then the
                                                  right password from two more: as basic credentials and at the
                                                  token endpoint; prints "user" and the statuses of the wrong
                                                  guesses for USER, then "right BASIC TOKEN RETRY-AFTER"
"""
import base64
import importlib.util
import http.client
import ipaddress
import os
import resource
import socket
import ssl
import sys
import threading
import time


def raw(port, tls, wait):
    sock = socket.create_connection(("127.0.0.1", port), timeout=5)
    if tls:
        context = ssl.create_default_context()
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        sock = context.wrap_socket(sock)
    sock.sendall(sys.stdin.buffer.read())
    sock.settimeout(wait)
    received = b""
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            received += chunk
    except (socket.timeout, ConnectionResetError):
        pass
    sys.stdout.buffer.write(received)


def slow(http, https, source, count, seconds):
    sockets = []
    for port in (http, https):
        for _ in range(count):
            sock = socket.socket()
            sock.bind((source, 0))
            sock.settimeout(5)
            sock.connect(("127.0.0.1", port))
            sock.setblocking(False)
            sockets.append((sock, port == http))
    print("opened", len(sockets), flush=True)
    head = b"GET /index.html HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 64
    start = time.monotonic()
    sent = 0
    open_ones = list(sockets)
    while open_ones and time.monotonic() - start < seconds:
        still = []
        for sock, plain in open_ones:
            try:
                data = sock.recv(4096)
                if data == b"" or data:
                    # The server answered (a refusal) or closed: either way it let go.
                    sock.close()
                    continue
            except BlockingIOError:
                pass
            except OSError:
                sock.close()
                continue
            if plain and sent < len(head):
                try:
                    sock.send(head[sent:sent + 1])
                except OSError:
                    sock.close()
                    continue
            still.append((sock, plain))
        open_ones = still
        sent += 1
        time.sleep(2)
    if open_ones:
        print("open", len(open_ones), flush=True)
    else:
        print("closed", len(sockets), "after", round(time.monotonic() - start), "s", flush=True)


CLIENT_HELLO = None


def client_hello():
    """The first flight of a real TLS client, taken from an in-memory handshake."""
    global CLIENT_HELLO
    if CLIENT_HELLO is None:
        context = ssl.create_default_context()
        incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
        tls = context.wrap_bio(incoming, outgoing, server_hostname="device")
        try:
            tls.do_handshake()
        except ssl.SSLWantReadError:
            pass
        CLIENT_HELLO = outgoing.read()
    return CLIENT_HELLO


def addresses(given):
    """A.B.C.D alone, or A.B.C.D+N: N consecutive addresses from A.B.C.D on."""
    if "+" not in given:
        return [given]
    first, count = given.split("+")
    base = int(ipaddress.IPv4Address(first))
    return [str(ipaddress.IPv4Address(base + i)) for i in range(int(count))]


def attack(kind, port, source, count, seconds):
    sources = addresses(source)
    request = b"GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n"
    pipelined = request * 2000
    body_head = (b"POST /bacnetws/.auth/int/token HTTP/1.1\r\nHost: x\r\n"
                 b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 60000\r\n\r\n")

    def start(index):
        sock = socket.socket()
        if kind == "read":
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        sock.bind((sources[index % len(sources)], 0))
        sock.settimeout(5)
        try:
            if kind == "silent":
                # Nothing is sent: the connection need not wait for its handshake, and a full backlog does
                # not hold the others.
                sock.setblocking(False)
                if sock.connect_ex(("127.0.0.1", port)) not in (0, 115):
                    raise ConnectionRefusedError()
                return sock
            sock.connect(("127.0.0.1", port))
            if kind == "handshake":
                sock.sendall(client_hello())
            elif kind == "halfhello":
                hello = client_hello()
                sock.sendall(hello[:len(hello) // 2])
            elif kind == "keepalive":
                sock.sendall(request)
            elif kind == "body":
                sock.sendall(body_head)
            elif kind == "read":
                sock.setblocking(False)
                try:
                    sock.send(pipelined)
                except BlockingIOError:
                    pass
        except OSError:
            sock.close()
            return None
        sock.setblocking(False)
        return sock

    sockets = [start(i) for i in range(count)]
    print("opened", sum(1 for s in sockets if s), flush=True)
    ended = 0
    begin = time.monotonic()
    tick = 0
    # Ticks of a second; silent connections are looked at four times a second, so that each one the server
    # ends is opened again at once.
    period = 0.25 if kind in ("silent", "halfhello") else 1.0
    while time.monotonic() - begin < seconds:
        for i, sock in enumerate(sockets):
            if sock is None:
                sockets[i] = start(i)
                continue
            try:
                if kind == "read":
                    if tick % 4 == 0:
                        data = sock.recv(1024)
                        if not data:
                            raise ConnectionResetError()
                elif kind == "keepalive":
                    data = sock.recv(65536)
                    if not data:
                        raise ConnectionResetError()
                else:
                    data = sock.recv(4096)
                    if data == b"" or data:
                        raise ConnectionResetError()
            except BlockingIOError:
                pass
            except OSError:
                sock.close()
                sockets[i] = None
                ended += 1
                continue
            try:
                if kind == "head" and tick % 2 == 0:
                    sock.send(b"a")
                elif kind == "body" and tick % 5 == 0:
                    sock.send(b"a")
                elif kind == "keepalive" and tick % 8 == 7:
                    sock.send(request)
            except OSError:
                sock.close()
                sockets[i] = None
                ended += 1
        tick += 1
        time.sleep(period)
    print("ended", ended, flush=True)
    for sock in sockets:
        if sock:
            sock.close()


def late(port, count, delay):
    context = ssl._create_unverified_context()
    request = b"GET /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
    connections = []
    for _ in range(count):
        try:
            connections.append(context.wrap_socket(socket.create_connection(("127.0.0.1", port), timeout=10)))
        except OSError:
            pass
    print("handshaken", len(connections), flush=True)
    time.sleep(delay)
    for tls in connections:
        try:
            tls.sendall(request)
        except OSError:
            pass
    answered = 0
    deadline = time.monotonic() + 20
    for tls in connections:
        received = b""
        try:
            while not received.startswith(b"HTTP/1.1 200") and time.monotonic() < deadline:
                tls.settimeout(max(0.1, deadline - time.monotonic()))
                chunk = tls.recv(4096)
                if not chunk:
                    break
                received += chunk
        except OSError:
            pass
        answered += 1 if received.startswith(b"HTTP/1.1 200") else 0
        tls.close()
    print("answered", answered, "of", count, flush=True)


def guess(port, source, interval, seconds, user):
    # The strangers of the way-in clients, guessing by Basic credentials.
    found = importlib.util.spec_from_file_location("way_in", os.path.join(os.path.dirname(__file__), "way-in.py"))
    way_in = importlib.util.module_from_spec(found)
    found.loader.exec_module(way_in)
    way_in.strangers(port, source, interval, seconds, user, "basic")


def flush(port, rounds, user, password):
    context = ssl._create_unverified_context()
    fresh = iter(addresses("127.1.0.1+65000"))

    def ask(method, path, name, secret):
        connection = http.client.HTTPSConnection("127.0.0.1", port, source_address=(next(fresh), 0), context=context,
                                                 timeout=10)
        try:
            if method == "GET":
                credentials = base64.b64encode(("%s:%s" % (name, secret)).encode()).decode()
                connection.request("GET", path, headers={"Authorization": "Basic " + credentials})
            else:
                connection.request("POST", path, body="grant_type=password&username=%s&password=%s" % (name, secret),
                                   headers={"Content-Type": "application/x-www-form-urlencoded"})
            response = connection.getresponse()
            response.read()
            return response.status, response.getheader("Retry-After", "-")
        except (OSError, http.client.HTTPException):
            return 0, "-"
        finally:
            connection.close()

    statuses = []
    for round in range(rounds):
        for guess in range(4):
            statuses.append(ask("GET", "/bacnetws/.defs?alt=json", user, "wrong%d-%d" % (round, guess))[0])
        for name in range(64):
            ask("GET", "/bacnetws/.defs?alt=json", "made-up-%d" % name, "wrong")
    print("user", " ".join(str(status) for status in statuses), flush=True)
    basic = ask("GET", "/bacnetws/.defs?alt=json", user, password)[0]
    token, retry = ask("POST", "/bacnetws/.auth/int/token", user, password)
    print("right", basic, token, retry, flush=True)


def main():
    # Enough descriptors for a crowd: the soft limit is often 1024.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    if sys.argv[1] == "raw":
        args = sys.argv[2:]
        wait = float(args[args.index("--wait") + 1]) if "--wait" in args else 2.0
        raw(int(args[0]), "--tls" in args, wait)
    elif sys.argv[1] == "slow":
        slow(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5]), float(sys.argv[6]))
    elif sys.argv[1] == "attack":
        attack(sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5]), float(sys.argv[6]))
    elif sys.argv[1] == "late":
        late(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]))
    elif sys.argv[1] == "guess":
        guess(int(sys.argv[2]), sys.argv[3], float(sys.argv[4]), float(sys.argv[5]), sys.argv[6])
    elif sys.argv[1] == "flush":
        flush(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
