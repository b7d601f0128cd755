#!/usr/bin/env python3
"""An FTP server for the download tests, on 127.0.0.1 only. Arguments: port folder user password
[bytes per second]. The user may read the folder; there is no anonymous access. With a rate,
files are sent no faster than it."""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    port, folder, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, folder, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0
    if len(sys.argv) > 5:
        dtp = ThrottledDTPHandler
        dtp.write_limit = int(sys.argv[5])
        handler.dtp_handler = dtp
    server = FTPServer(("127.0.0.1", port), handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
