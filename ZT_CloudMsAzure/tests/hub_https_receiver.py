#!/usr/bin/env python3
"""A stand-in for the hub's HTTPS device endpoint: accepts POST /devices/<id>/messages/events when the
Authorization header is a shared-access signature that it recomputes from the device key, and appends
each accepted body to a file. Prints "listening <port>" once ready.

usage: hub_https_receiver.py <certfile> <keyfile> <base64 device key> <file of accepted bodies>
"""
import base64
import hashlib
import hmac
import http.server
import ssl
import sys
import time
import urllib.parse

cert, key, device_key, received = sys.argv[1:5]


class Receiver(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        path = urllib.parse.urlsplit(self.path).path
        parts = path.split("/")
        ok = len(parts) == 5 and parts[1] == "devices" and parts[3:] == ["messages", "events"]
        verdict = "bad path"
        if ok:
            verdict = self.check(urllib.parse.unquote(parts[2]))
            ok = verdict == "signature ok"
        print(verdict, flush=True)
        if ok:
            with open(received, "ab") as out:
                out.write(body + b"\n")
        self.send_response(204 if ok else 401)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def check(self, device_id):
        token = self.headers.get("Authorization", "")
        prefix = "SharedAccessSignature "
        if not token.startswith(prefix):
            return "no signature"
        fields = dict(p.split("=", 1) for p in token[len(prefix):].split("&"))
        host = self.headers.get("Host", "")
        resource = urllib.parse.quote(host + "/devices/" + device_id, safe="")
        if fields.get("sr") != resource:
            return "wrong resource " + fields.get("sr", "")
        if int(fields.get("se", "0")) < time.time():
            return "expired"
        expected = base64.b64encode(hmac.new(base64.b64decode(device_key), (resource + "\n" + fields["se"]).encode(),
                                             hashlib.sha256).digest()).decode()
        if not hmac.compare_digest(urllib.parse.unquote(fields.get("sig", "")), expected):
            return "wrong signature"
        return "signature ok"

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Receiver)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print("listening", server.server_address[1], flush=True)
server.serve_forever()
