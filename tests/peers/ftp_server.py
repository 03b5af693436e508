#!/usr/bin/python3
"""An FTP server from pyftpdlib on 127.0.0.1, for the update check's tests.

Usage: ftp_server.py ROOT PASSWORD [BYTES_PER_SECOND]

The user "anonymous" logs in with PASSWORD only (any other password is refused) and may list and
read ROOT. With BYTES_PER_SECOND, downloads are throttled to that rate. Prints "PORT n" once the
port (chosen by the system) is open and stops when its standard input closes.
"""

import logging
import os
import sys
import threading

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def stop_when_parent_goes():
    sys.stdin.buffer.read()
    os._exit(0)


class PasswordAuthorizer(DummyAuthorizer):
    """Checks the password of "anonymous" too, which the base class accepts unseen."""

    def validate_authentication(self, username, password, handler):
        if not self.has_user(username) or self.user_table[username]["pwd"] != password:
            raise AuthenticationFailed("Authentication failed.")


def main():
    logging.disable(logging.CRITICAL)
    root, password = sys.argv[1], sys.argv[2]
    authorizer = PasswordAuthorizer()
    authorizer.add_user("anonymous", password, root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    if len(sys.argv) > 3:
        dtp = ThrottledDTPHandler
        dtp.read_limit = int(sys.argv[3])
        dtp.write_limit = int(sys.argv[3])
        handler.dtp_handler = dtp
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    threading.Thread(target=stop_when_parent_goes, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
