#!/usr/bin/python3
"""A Pelican site gateway for the tests: answers the site API's GET requests from a table of thermostats.

    site_gateway.py TABLE LOG [--cert CERT --key KEY]

TABLE is a JSON file, read again for every request so that a test may change it:
    {"thermostats": {"<serial>": {"<attribute>": "<text>", ...}, ...},
     "raw": [{"contains": "<text of the request target>", "body": "<reply>"}, ...]}
A request whose target contains a "raw" entry's text gets that entry's body as it is. Otherwise
"request=get" answers the attributes named in "value" (";"-separated) of the thermostat that "selection"
names ("serialno:<serial>" or "<serial>:"), or of all thermostats for ":"; "request=set" sets
"value" ("<attribute>:<text>") on the selected thermostat and writes the table back. Unknown thermostats
get <success>0</success>.

Every request is appended to LOG as one JSON line: {"line": the request line, "query": the decoded
parameters as pairs}. The listening port is printed on standard output as "PORT <n>" once it listens;
with --cert and --key the gateway speaks HTTPS.
"""
import argparse
import http.server
import json
import ssl
import sys
import threading
import urllib.parse
from xml.sax.saxutils import escape

lock = threading.Lock()


def thermostat_xml(serial, attributes, names):
    parts = ["<Thermostat>"]
    for name in names:
        if name == "serialNo":
            parts.append("<serialNo>%s</serialNo>" % escape(serial))
        elif name in attributes:
            parts.append("<%s>%s</%s>" % (name, escape(str(attributes[name])), name))
    parts.append("</Thermostat>")
    return "".join(parts)


def answer(table, pairs, target):
    for entry in table.get("raw", []):
        if entry["contains"] in target:
            return entry["body"], False
    query = dict(pairs)
    thermostats = table.setdefault("thermostats", {})
    selection = query.get("selection", "")
    if selection.startswith("serialno:"):
        serial = selection[len("serialno:"):]
    elif selection.endswith(":"):
        serial = selection[:-1]
    else:
        serial = selection
    head = '<?xml version="1.0" encoding="UTF-8"?><result>'
    if query.get("request") == "get":
        names = [name for name in query.get("value", "").split(";") if name]
        if serial == "":
            body = "".join(thermostat_xml(s, a, names) for s, a in thermostats.items())
        elif serial in thermostats:
            body = thermostat_xml(serial, thermostats[serial], names)
        else:
            return head + "<success>0</success><message>No such thermostat</message></result>", False
        return head + body + "<success>1</success></result>", False
    if query.get("request") == "set" and serial in thermostats:
        name, _, text = query.get("value", "").partition(":")
        thermostats[serial][name] = text
        return head + "<success>1</success></result>", True
    return head + "<success>0</success><message>Bad request</message></result>", False


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        target = self.path
        pairs = urllib.parse.parse_qsl(urllib.parse.urlsplit(target).query, keep_blank_values=True)
        with lock:
            with open(self.server.log_path, "a") as log:
                log.write(json.dumps({"line": self.requestline, "query": pairs}) + "\n")
            with open(self.server.table_path) as f:
                table = json.load(f)
            body, changed = answer(table, pairs, target)
            if changed:
                with open(self.server.table_path, "w") as f:
                    json.dump(table, f)
        data = body.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("table")
    parser.add_argument("log")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.table_path = args.table
    server.log_path = args.log
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
