#!/usr/bin/python3
# The receivers of COV notifications for the web service's process tests and benchmark.
#
#   cov-peers.py receiver <port> [--tls <certificate> <key>] [--delay <seconds>] [--delay-first <seconds>]
#                         [--hold-until <path>] [--close] [--trickle]
#       An HTTP (or HTTPS) server on 127.0.0.1:<port>. Prints "ready <port>", then "connection <n>" for
#       the n-th connection it accepts and for each POST "post <path> <body as a JSON string> <arrival time
#       in s>", and answers 200 after the delay (the first POST after --delay-first instead; with --hold-until,
#       a POST that comes before the file <path> exists only once it exists, or after two minutes; with --trickle,
#       the answer goes out one octet a second, which holds its sender for well over half a minute without ever
#       letting it time out, and with --hold-until as well the rest of it goes at once when the file appears). It keeps
#       connections open for the next request (HTTP/1.1), or closes each after its answer with --close.
#   cov-peers.py raw <port>
#       A plain TCP server on 127.0.0.1:<port> that takes whatever a client sends, with no HTTP parser of its
#       own that could end or split a request: prints "ready <port>", then "line <line as a JSON string>" for
#       every line (up to CR LF) that a connection brings, after a line "connection", until the connection
#       has been quiet for half a second; then it answers 200 and closes.
#   cov-peers.py websocket <url> <bearer token | basic:user:password> <seconds>
#       A WebSocket client. Prints "open" once connected (or "refused <status>"), then
#       "frame <text as a JSON string> <arrival time in s>" for each frame, "closed <status>" when the
#       server ends it (the status of its close frame, 1006 without one), and ends after <seconds>.
#
# Times are time.time(), so that a driver can compare them with its own clock.
import asyncio
import base64
import http.server
import json
import os
import ssl
import sys
import threading
import time


def receiver(args):
    port = int(args[0])
    tls = None
    delay = 0.0
    first_delay = None
    hold_until = None
    close = False
    trickle = False
    i = 1
    while i < len(args):
        if args[i] == '--tls':
            tls = (args[i + 1], args[i + 2])
            i += 3
        elif args[i] == '--delay':
            delay = float(args[i + 1])
            i += 2
        elif args[i] == '--delay-first':
            first_delay = float(args[i + 1])
            i += 2
        elif args[i] == '--hold-until':
            hold_until = args[i + 1]
            i += 2
        elif args[i] == '--close':
            close = True
            i += 1
        elif args[i] == '--trickle':
            trickle = True
            i += 1
        else:
            raise SystemExit('unknown option ' + args[i])
    lock = threading.Lock()
    counts = {'connections': 0, 'posts': 0}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = 'HTTP/1.1'

        def do_POST(self):
            length = int(self.headers.get('Content-Length', '0'))
            body = self.rfile.read(length).decode('utf-8', 'replace')
            arrived = time.time()
            with lock:
                counts['posts'] += 1
                first = counts['posts'] == 1
                print('post %s %s %.6f' % (self.path, json.dumps(body), arrived), flush=True)
            wait = first_delay if first and first_delay is not None else delay
            if wait:
                time.sleep(wait)
            released = lambda: hold_until is not None and os.path.exists(hold_until)
            while not trickle and hold_until is not None and not released() and time.time() < arrived + 120:
                time.sleep(0.05)
            if trickle:
                answer = b'HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n'
                sent = 0
                try:
                    while sent < len(answer) - 1 and not released():
                        self.wfile.write(answer[sent:sent + 1])
                        self.wfile.flush()
                        sent += 1
                        for _ in range(20):
                            if released():
                                break
                            time.sleep(0.05)
                    self.wfile.write(answer[sent:])
                    self.wfile.flush()
                except OSError:
                    self.close_connection = True
                return
            try:
                self.send_response(200)
                self.send_header('Content-Length', '0')
                if close:
                    self.send_header('Connection', 'close')
                self.end_headers()
            except OSError:
                # The sender gave up waiting and closed the connection.
                self.close_connection = True

        def log_message(self, *_):
            pass

    class Server(http.server.ThreadingHTTPServer):
        def process_request(self, request, client_address):
            with lock:
                counts['connections'] += 1
                print('connection %d' % counts['connections'], flush=True)
            super().process_request(request, client_address)

    server = Server(('127.0.0.1', port), Handler)
    server.daemon_threads = True
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls[0], tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print('ready %d' % port, flush=True)
    server.serve_forever()


def raw(port):
    import socket
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(('127.0.0.1', port))
    listener.listen(16)
    print('ready %d' % port, flush=True)
    while True:
        connection, _ = listener.accept()
        connection.settimeout(0.5)
        data = b''
        while True:
            try:
                chunk = connection.recv(65536)
            except socket.timeout:
                break
            if not chunk:
                break
            data += chunk
        print('connection', flush=True)
        for line in data.decode('latin-1').split('\r\n'):
            print('line %s' % json.dumps(line), flush=True)
        try:
            connection.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n')
        except OSError:
            pass
        connection.close()


async def websocket(url, token, seconds):
    import websockets
    try:
        secure = None
        if url.startswith('wss:'):
            # The daemon's certificate is self-signed: the test trusts it without checking.
            secure = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
            secure.check_hostname = False
            secure.verify_mode = ssl.CERT_NONE
        if token.startswith('basic:'):
            authorization = 'Basic ' + base64.b64encode(token[6:].encode()).decode()
        else:
            authorization = 'Bearer ' + token
        async with websockets.connect(url, extra_headers={'Authorization': authorization}, ssl=secure,
                                      max_size=None, ping_interval=None) as socket:
            print('open', flush=True)
            end = time.monotonic() + seconds
            while True:
                left = end - time.monotonic()
                if left <= 0:
                    break
                try:
                    text = await asyncio.wait_for(socket.recv(), left)
                except asyncio.TimeoutError:
                    break
                except websockets.ConnectionClosed as e:
                    print('closed %s' % e.code, flush=True)
                    break
                if isinstance(text, bytes):
                    text = text.decode('utf-8', 'replace')
                print('frame %s %.6f' % (json.dumps(text), time.time()), flush=True)
    except websockets.InvalidStatusCode as e:
        print('refused %d' % e.status_code, flush=True)


if __name__ == '__main__':
    if len(sys.argv) >= 3 and sys.argv[1] == 'receiver':
        receiver(sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == 'raw':
        raw(int(sys.argv[2]))
    elif len(sys.argv) == 5 and sys.argv[1] == 'websocket':
        asyncio.run(websocket(sys.argv[2], sys.argv[3], float(sys.argv[4])))
    else:
        raise SystemExit(__doc__)
