#!/usr/bin/env python3
"""An FTP server (pyftpdlib) for one user with write access to a directory; with a certificate and key it
speaks explicit FTPS (AUTH TLS) and requires TLS on both connections. It listens on 127.0.0.1, on the port given
with --port (a server started again after a failure keeps the port its client knows) or else on a free one, and
prints "listening <port>" once ready.

usage: ftp_receiver.py [--port <port>] <directory> <user> <password> [<certfile> <keyfile>]
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

port = 0
if len(sys.argv) > 2 and sys.argv[1] == "--port":
    port = int(sys.argv[2])
    del sys.argv[1:3]
directory, user, password = sys.argv[1:4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, directory, perm="elradfmw")
handler = FTPHandler
if len(sys.argv) > 5:
    from pyftpdlib.handlers import TLS_FTPHandler
    handler = TLS_FTPHandler
    handler.certfile = sys.argv[4]
    handler.keyfile = sys.argv[5]
    handler.tls_control_required = True
    handler.tls_data_required = True
handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", port), handler)
print("listening", server.address[1], flush=True)
server.serve_forever()
