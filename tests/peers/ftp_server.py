#!/usr/bin/python3
"""An FTP server from pyftpdlib on 127.0.0.1, for the update check's tests.

Usage: ftp_server.py ROOT PASSWORD [BYTES_PER_SECOND] [--garbled-listing]

The user "anonymous" logs in with PASSWORD only (any other password is refused) and may list and
read ROOT. With BYTES_PER_SECOND, downloads are throttled to that rate. With --garbled-listing,
folder listings hold lines that no client can parse, while downloads still work. Prints "READY n" once the
port n (chosen by the system) is open and stops when its standard input closes.
"""

import logging
import os
import sys
import threading

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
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


class GarbledListingFS(AbstractedFS):
    """Lists every entry as a line of no known listing format."""

    def format_list(self, basedir, listing, ignore_err=True):
        for _ in listing:
            yield b"?? not a listing line ??\r\n"


def main():
    logging.disable(logging.CRITICAL)
    garbled = "--garbled-listing" in sys.argv
    args = [arg for arg in sys.argv[1:] if arg != "--garbled-listing"]
    root, password = args[0], args[1]
    authorizer = PasswordAuthorizer()
    authorizer.add_user("anonymous", password, root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    if len(args) > 2:
        dtp = ThrottledDTPHandler
        dtp.read_limit = int(args[2])
        dtp.write_limit = int(args[2])
        handler.dtp_handler = dtp
    if garbled:
        handler.abstracted_fs = GarbledListingFS
    server = FTPServer(("127.0.0.1", 0), handler)
    print("READY %d" % server.socket.getsockname()[1], flush=True)
    threading.Thread(target=stop_when_parent_goes, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
