#!/usr/bin/python3
"""FTP test server: one process, two listeners sharing one account and folder.

- the "tls" listener offers explicit TLS (AUTH TLS, PROT P) without requiring it;
- the "plain" listener knows nothing of TLS.

The account comes from the environment (ZELVANO_TEST_FTP_USER and
ZELVANO_TEST_FTP_PASSWORD) so the password never shows in `ps`.

Names are bytes, as on a Unix server: a name on disk that is not UTF-8 is listed
as it is, and a command naming those bytes reaches that file.

Tests steer the server through a JSON control file (--control-file), read at
every command that it concerns:
- "drop_upload_after": N -- the next upload's data connection is closed by the
  server after N bytes, as a broken line would (the key is then removed);
- "folder_size_reply": "504 ..." -- the reply to SIZE on a folder, instead of
  pyftpdlib's 550;
- "close_idle_sessions_after": SECONDS -- sessions that begin from then on are
  closed by the server (421, then the connection) after that long without a
  command, as servers drop idle sessions;
- "refuse_rename_over": true -- RNTO onto an existing name is refused with 550,
  as some servers do;
- "refuse_next": {"VERB": {"skip": N, "times": M, "reply": "550 ..."}} --
  after N more commands with that verb pass, the next M (1 when missing) are
  refused with the reply; the rule is then removed.
Every command received is appended to the command log (--command-log), one line
each, with the password masked, so a test can tell what a client sent.
"""

import argparse
import json
import logging
import os
import signal
import sys
from pathlib import Path

from pyftpdlib import handlers
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import FTPServer

# Everything, including SITE CHMOD (M) and MFMT (T).
FULL_PERMISSIONS = "elradfmwMT"


def write_atomically(path: Path, text: str) -> None:
    temporary = path.with_name("." + path.name + ".tmp")
    temporary.write_text(text)
    os.replace(temporary, path)


class Control:
    """The control file that tests write, and the command log they read."""

    def __init__(self, control_file: Path, command_log: Path):
        self.control_file = control_file
        self.command_log = command_log
        command_log.write_text("")

    def settings(self) -> dict:
        try:
            return json.loads(self.control_file.read_text())
        except FileNotFoundError:
            return {}

    def take(self, key):
        """The value of a one-shot setting, removed from the file."""
        settings = self.settings()
        value = settings.pop(key, None)
        if value is not None:
            write_atomically(self.control_file, json.dumps(settings))
        return value

    def refusal(self, verb: str):
        """The reply that refuses this command, when a "refuse_next" rule is due."""
        settings = self.settings()
        rule = settings.get("refuse_next", {}).get(verb)
        if rule is None:
            return None
        reply = None
        if rule.get("skip", 0) > 0:
            rule["skip"] -= 1
        else:
            reply = rule["reply"]
            rule["times"] = rule.get("times", 1) - 1
            if rule["times"] <= 0:
                del settings["refuse_next"][verb]
        write_atomically(self.control_file, json.dumps(settings))
        return reply

    def log_command(self, session: str, line: str) -> None:
        with self.command_log.open("a", encoding="utf-8", errors="backslashreplace") as log:
            log.write("%s %s\n" % (session, line))


CONTROL = None  # set by main()


class DroppingDTP:
    """Closes an upload's data connection after the number of bytes the
    control file names, as a broken line would: what came so far is written,
    the client gets 426."""

    _drop_after = None

    def enable_receiving(self, type, cmd):
        super().enable_receiving(type, cmd)
        self._drop_after = CONTROL.take("drop_upload_after")

    def recv(self, buffer_size):
        chunk = super().recv(buffer_size)
        if self._drop_after is None or not chunk:
            return chunk
        if len(chunk) < self._drop_after:
            self._drop_after -= len(chunk)
            return chunk
        self.file_obj.write(chunk[:self._drop_after])
        self.transfer_finished = False
        self._resp = ("426 Connection closed; transfer aborted.", logging.info)
        self.close()
        return b""


class PlainDTP(DroppingDTP, DTPHandler):
    pass


class TLSDTP(DroppingDTP, TLS_DTPHandler):
    """A TLS data connection is accepted before the transfer command arrives.
    The stock readable() closes a channel that is neither receiving nor
    initialised yet, which resets libcurl's data connections in the middle of
    the TLS handshake; keep it open while the handshake is under way."""

    def readable(self):
        return self._ssl_accepting or super().readable()


class TestCommands:
    """What both listeners add to pyftpdlib's handler: byte-transparent names,
    the command log and what the control file asks for."""

    unicode_errors = "surrogateescape"

    def __init__(self, conn, server, ioloop=None):
        # pyftpdlib starts the idle timer of a session as it begins.
        idle_limit = CONTROL.settings().get("close_idle_sessions_after")
        if idle_limit:
            self.timeout = idle_limit
        super().__init__(conn, server, ioloop)

    def push(self, s):
        handlers.asynchat.async_chat.push(self, s.encode("utf8", self.unicode_errors))

    def pre_process_command(self, line, cmd, arg):
        logged = "PASS ******" if cmd.upper() == "PASS" else line
        CONTROL.log_command("%s:%s" % (self.remote_ip, self.remote_port), logged)
        reply = CONTROL.refusal(cmd.upper())
        if reply:
            if cmd.upper() == "RNTO":
                self._rnfr = None
            self.respond(reply)
            return None
        return super().pre_process_command(line, cmd, arg)

    def ftp_RNTO(self, path):
        if self._rnfr and CONTROL.settings().get("refuse_rename_over") and self.fs.lexists(path):
            self._rnfr = None
            self.respond("550 Cannot create a file when that file already exists.")
            return None
        return super().ftp_RNTO(path)

    def ftp_SIZE(self, path):
        reply = CONTROL.settings().get("folder_size_reply")
        if reply and self.fs.isdir(self.fs.realpath(path)):
            self.respond(reply)
            return
        super().ftp_SIZE(path)


def handler_classes(authorizer, passive_ports, cert, key):
    class PlainHandler(TestCommands, FTPHandler):
        dtp_handler = PlainDTP

    class TLSHandler(TestCommands, TLS_FTPHandler):
        certfile = cert
        keyfile = key
        tls_control_required = False
        tls_data_required = False
        dtp_handler = TLSDTP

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
    parser.add_argument("--control-file", required=True,
                        help="JSON settings that tests write (see above)")
    parser.add_argument("--command-log", required=True,
                        help="every command received, one per line")
    return parser.parse_args()


def main() -> None:
    logging.basicConfig(level=logging.INFO, stream=sys.stderr,
                        format="%(asctime)s %(name)s %(levelname)s %(message)s")
    args = parse_arguments()
    global CONTROL
    CONTROL = Control(Path(args.control_file), Path(args.command_log))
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
    # A short poll timeout: without one, pyftpdlib's epoll loop may sleep past a due timer,
    # and an idle session would never be closed. On exit every listener is closed.
    tls_server.serve_forever(timeout=0.2, handle_exit=True)
    logging.getLogger("ftp_server").info("stopped")


if __name__ == "__main__":
    main()
