#!/usr/bin/env python3
"""An FTP server (pyftpdlib) for one user with write access to a directory; with a certificate and key it
speaks explicit FTPS (AUTH TLS) and requires TLS on both connections. Prints "listening <port>" once ready.

usage: ftp_receiver.py <directory> <user> <password> [<certfile> <keyfile>]
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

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
server = FTPServer(("127.0.0.1", 0), handler)
print("listening", server.address[1], flush=True)
server.serve_forever()
