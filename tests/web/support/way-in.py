#!/usr/bin/env python3
"""The user of the controller and the strangers that guess its password, for the process tests of the way in.

  way-in.py strangers PORT SOURCE INTERVAL S USER WAY
        from each address of SOURCE (A.B.C.D, or A.B.C.D+N for N addresses from A.B.C.D on), a wrong password for
        USER every INTERVAL seconds for S seconds, over a kept TLS connection where the way allows; prints
        "guessing", then "statuses" and each status with its count
  way-in.py user PORT ADDRESS WAY INTERVAL TRIES USER PASSWORD CREDENTIAL [TYPOS]
        from ADDRESS, first TYPOS wrong passwords at once, then the right one every INTERVAL seconds, TRIES times;
        CREDENTIAL is a file that holds the device credential the user presents ("-" for none): the one handed
        out with a token is written back to it. Prints "try T STATUS RETRY-AFTER" for each try (T the seconds
        since the first right one), then "served N of M first F" (F the seconds until the first served, -1 for
        none)

WAY is how the credentials go: "token" (the password grant at the token endpoint), "basic" (Basic credentials of
an API request) or "websocket" (Basic credentials of a WebSocket upgrade). A try is served when the token
endpoint answers 200 with a token that an API request is then served with, the API request 200, and when the upgrade gets past its credentials: it names no
subscription, so the handler behind them answers 400 (refused credentials are 401, held back ones 429).
"""
import base64
import http.client
import ipaddress
import json
import os
import resource
import socket
import ssl
import sys
import threading
import time
import urllib.parse

CONTEXT = ssl._create_unverified_context()


def addresses(given):
    if "+" in given:
        first, count = given.split("+")
        start = ipaddress.ip_address(first)
        return [str(start + i) for i in range(int(count))]
    return [given]


class Way:
    """One client address's connection, and its tries by one way in."""

    def __init__(self, port, address, way, credential=""):
        self.port = port
        self.address = address
        self.way = way
        self.credential = credential
        self.connection = None

    def close(self):
        if self.connection is not None:
            self.connection.close()
            self.connection = None

    def headers(self):
        return {"Cookie": "tovak-device=" + self.credential} if self.credential else {}

    def websocket(self, user, password):
        raw = socket.create_connection(("127.0.0.1", self.port), timeout=5, source_address=(self.address, 0))
        try:
            sock = CONTEXT.wrap_socket(raw, server_hostname="127.0.0.1")
            basic = base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
            lines = ["GET /bacnetws/.bacnet HTTP/1.1", "Host: 127.0.0.1:%d" % self.port, "Upgrade: websocket",
                     "Connection: Upgrade", "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Version: 13",
                     "Authorization: Basic " + basic]
            lines += ["%s: %s" % item for item in self.headers().items()]
            sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
            head = b""
            while b"\r\n\r\n" not in head and len(head) < 65536:
                chunk = sock.recv(4096)
                if not chunk:
                    break
                head += chunk
            text = head.decode("latin-1")
            status = int(text.split(" ", 2)[1]) if text.startswith("HTTP/") else 0
            retry = "-"
            for line in text.split("\r\n"):
                if line.lower().startswith("retry-after:"):
                    retry = line.split(":", 1)[1].strip()
            return status, retry
        finally:
            raw.close()

    def use(self, token):
        """The status of an API request with the token: 200 when the daemon takes it."""
        if self.connection is None:
            self.connection = http.client.HTTPSConnection("127.0.0.1", self.port, source_address=(self.address, 0),
                                                          context=CONTEXT, timeout=5)
        self.connection.request("GET", "/bacnetws/.defs?alt=json", headers={"Authorization": "Bearer " + token})
        response = self.connection.getresponse()
        response.read()
        if response.will_close:
            self.close()
        return response.status

    def attempt(self, user, password):
        """The status and Retry-After of one try; 0 when no answer came."""
        try:
            if self.way == "websocket":
                return self.websocket(user, password)
            if self.connection is None:
                self.connection = http.client.HTTPSConnection("127.0.0.1", self.port, source_address=(self.address, 0),
                                                              context=CONTEXT, timeout=5)
            headers = self.headers()
            if self.way == "token":
                headers["Content-Type"] = "application/x-www-form-urlencoded"
                body = urllib.parse.urlencode({"grant_type": "password", "username": user, "password": password})
                self.connection.request("POST", "/bacnetws/.auth/int/token", body=body, headers=headers)
            else:
                headers["Authorization"] = "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
                self.connection.request("GET", "/bacnetws/.defs?alt=json", headers=headers)
            response = self.connection.getresponse()
            body = response.read()
            for header, value in response.getheaders():
                if header.lower() == "set-cookie" and value.startswith("tovak-device="):
                    self.credential = value.split(";", 1)[0].split("=", 1)[1]
            if response.will_close:
                self.close()
            status = response.status
            if self.way == "token" and status == 200:
                # A token is worth only what it reads: the daemon must take it too.
                status = self.use(json.loads(body)["access_token"])
            return status, response.getheader("Retry-After", "-")
        except (OSError, http.client.HTTPException, ValueError, IndexError, KeyError):
            self.close()
            return 0, "-"


def served(way, status):
    return status in (101, 400) if way == "websocket" else status == 200


def strangers(port, source, interval, seconds, user, way):
    counts = {}
    lock = threading.Lock()
    end = time.monotonic() + seconds

    def one(address, index):
        client = Way(port, address, way)
        sent = 0
        due = time.monotonic()
        while time.monotonic() < end:
            status, _ = client.attempt(user, "wrong%d-%d" % (index, sent))
            with lock:
                counts[status] = counts.get(status, 0) + 1
            sent += 1
            due += interval
            time.sleep(max(0.0, due - time.monotonic()))
        client.close()

    threads = [threading.Thread(target=one, args=(a, i)) for i, a in enumerate(addresses(source))]
    for thread in threads:
        thread.start()
    print("guessing", flush=True)
    for thread in threads:
        thread.join()
    print("statuses", " ".join("%d:%d" % item for item in sorted(counts.items())), flush=True)


def user(port, address, way, interval, tries, name, password, credential_file, typos):
    credential = ""
    if credential_file != "-" and os.path.exists(credential_file):
        with open(credential_file) as kept:
            credential = kept.read().strip()
    client = Way(port, address, way, credential)
    for typo in range(typos):
        status, retry = client.attempt(name, "typo%d" % typo)
        print("typo", typo, status, retry, flush=True)
        time.sleep(0.25)
    start = time.monotonic()
    first = -1.0
    count = 0
    # A try comes at its time, and never sooner than the interval after the try before: one that took long on a
    # busy machine does not make the next ones a burst that the token endpoint's own pace turns away.
    earliest = start
    for index in range(tries):
        due = max(start + index * interval, earliest)
        time.sleep(max(0.0, due - time.monotonic()))
        began = time.monotonic()
        status, retry = client.attempt(name, password)
        at = time.monotonic() - start
        print("try %.1f %d %s" % (at, status, retry), flush=True)
        if served(way, status):
            count += 1
            if first < 0:
                first = at
        earliest = began + interval
    client.close()
    if credential_file != "-" and client.credential:
        with open(credential_file, "w") as kept:
            kept.write(client.credential)
    print("served %d of %d first %.1f" % (count, tries, first), flush=True)


def main():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    if len(sys.argv) == 8 and sys.argv[1] == "strangers":
        strangers(int(sys.argv[2]), sys.argv[3], float(sys.argv[4]), float(sys.argv[5]), sys.argv[6], sys.argv[7])
    elif len(sys.argv) in (10, 11) and sys.argv[1] == "user":
        user(int(sys.argv[2]), sys.argv[3], sys.argv[4], float(sys.argv[5]), int(sys.argv[6]), sys.argv[7], sys.argv[8],
             sys.argv[9], int(sys.argv[10]) if len(sys.argv) == 11 else 0)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
