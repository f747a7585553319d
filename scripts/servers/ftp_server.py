#!/usr/bin/python3
"""FTP test server: one process, two listeners sharing one account and folder.

- the "tls" listener offers explicit TLS (AUTH TLS, PROT P) without requiring it;
- the "plain" listener knows nothing of TLS.

The account comes from the environment (ZELVANO_TEST_FTP_USER and
ZELVANO_TEST_FTP_PASSWORD) so the password never shows in `ps`.
"""

import argparse
import logging
import os
import signal
import sys
from pathlib import Path

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import FTPServer

# Everything, including SITE CHMOD (M) and MFMT (T).
FULL_PERMISSIONS = "elradfmwMT"


class HandshakeTolerantTLSDTPHandler(TLS_DTPHandler):
    """A TLS data connection is accepted before the transfer command arrives.
    The stock readable() closes a channel that is neither receiving nor
    initialised yet, which resets libcurl's data connections in the middle of
    the TLS handshake; keep it open while the handshake is under way."""

    def readable(self):
        return self._ssl_accepting or super().readable()


def write_atomically(path: Path, text: str) -> None:
    temporary = path.with_name("." + path.name + ".tmp")
    temporary.write_text(text)
    os.replace(temporary, path)


def handler_classes(authorizer, passive_ports, cert, key):
    class PlainHandler(FTPHandler):
        pass

    class TLSHandler(TLS_FTPHandler):
        certfile = cert
        keyfile = key
        tls_control_required = False
        tls_data_required = False
        dtp_handler = HandshakeTolerantTLSDTPHandler

    for handler in (PlainHandler, TLSHandler):
        handler.authorizer = authorizer
        handler.passive_ports = passive_ports
        handler.banner = "Zelvano test FTP server ready."
    return PlainHandler, TLSHandler


def port_range(text: str) -> range:
    first, last = (int(part) for part in text.split("-"))
    return range(first, last + 1)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--root", required=True, help="folder served as the user's home")
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--passive-ports", type=port_range, required=True,
                        metavar="FIRST-LAST")
    parser.add_argument("--tls-port-file", required=True,
                        help="written with the TLS-capable listener's port")
    parser.add_argument("--plain-port-file", required=True,
                        help="written with the plain listener's port")
    return parser.parse_args()


def main() -> None:
    logging.basicConfig(level=logging.INFO, stream=sys.stderr,
                        format="%(asctime)s %(name)s %(levelname)s %(message)s")
    args = parse_arguments()
    root = Path(args.root)
    root.mkdir(parents=True, exist_ok=True)

    authorizer = DummyAuthorizer()
    authorizer.add_user(os.environ["ZELVANO_TEST_FTP_USER"],
                        os.environ["ZELVANO_TEST_FTP_PASSWORD"],
                        str(root), perm=FULL_PERMISSIONS)
    plain_handler, tls_handler = handler_classes(
        authorizer, list(args.passive_ports), args.cert, args.key)
    tls_handler.get_ssl_context()  # a bad certificate fails here, not at the first AUTH

    # Port 0: the kernel picks free ports; both servers share the default IOLoop.
    ioloop = IOLoop.instance()
    tls_server = FTPServer((args.host, 0), tls_handler, ioloop=ioloop)
    plain_server = FTPServer((args.host, 0), plain_handler, ioloop=ioloop)
    write_atomically(Path(args.tls_port_file), "%d\n" % tls_server.address[1])
    write_atomically(Path(args.plain_port_file), "%d\n" % plain_server.address[1])

    def leave(*_):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, leave)
    tls_server.serve_forever(handle_exit=True)  # closes every listener on exit
    logging.getLogger("ftp_server").info("stopped")


if __name__ == "__main__":
    main()
