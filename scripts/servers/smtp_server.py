#!/usr/bin/python3
"""SMTP test server with implicit TLS (port-465 style) and one AUTH account.

Optionally a second listener on a plain port that offers STARTTLS and requires
it before AUTH (port-587 style).

Every accepted message is stored in the mail folder as two files sharing one
name: NAME.json (envelope: MAIL FROM, RCPT TO list, login, connection number)
and NAME.eml (the raw message bytes). The .json is written first and each file
appears by an atomic rename, so a test that sees NAME.eml can read both.

Recipients whose local part begins with the refusal prefix ("rifiutato" unless
--refuse-prefix says otherwise) are refused with 550, so that tests can see a
server turn one recipient down while it accepts the others.

Tests steer the rest through a JSON control file (--control-file), read at
every command it concerns; see scripts/servers/README.md for its keys.

The account comes from the environment (ZELVANO_TEST_SMTP_USER and
ZELVANO_TEST_SMTP_PASSWORD) so the password never shows in `ps`.
"""

import argparse
import asyncio
import itertools
import json
import logging
import os
import signal
import socket
import ssl
import threading
import time
import warnings
from pathlib import Path

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

log = logging.getLogger("smtp_server")


def write_atomically(path: Path, data: bytes) -> None:
    temporary = path.with_name("." + path.name + ".tmp")
    temporary.write_bytes(data)
    os.replace(temporary, path)


class Control:
    """The control file that tests write (whole, by rename); no file, no steering."""

    def __init__(self, control_file):
        self.control_file = Path(control_file) if control_file else None
        self.lock = threading.Lock()

    def settings(self) -> dict:
        if self.control_file is None:
            return {}
        try:
            return json.loads(self.control_file.read_text())
        except FileNotFoundError:
            return {}

    def get(self, key):
        return self.settings().get(key)

    def take(self, key):
        """The value of a one-shot setting, removed from the file."""
        with self.lock:
            settings = self.settings()
            value = settings.pop(key, None)
            if value is not None:
                write_atomically(self.control_file, json.dumps(settings).encode())
            return value


class MailFolder:
    """Stores each message under a name that sorts in arrival order."""

    def __init__(self, folder: Path):
        self.folder = folder
        self.sequence = itertools.count(1)

    def store(self, envelope: dict, raw: bytes) -> Path:
        name = "%d-%06d" % (time.time_ns(), next(self.sequence))
        write_atomically(self.folder / (name + ".json"),
                         json.dumps(envelope, indent=1).encode())
        message_path = self.folder / (name + ".eml")
        write_atomically(message_path, raw)
        return message_path


class StoringHandler:
    def __init__(self, mail_folder: MailFolder, refuse_prefix: str, control: Control):
        self.mail_folder = mail_folder
        self.refuse_prefix = refuse_prefix.lower()
        self.control = control

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        reply = self.control.get("mail_from_reply")
        if reply:
            log.info("sender %s answered %s", address, reply)
            return reply
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        replies = self.control.get("rcpt_replies") or {}
        reply = replies.get(address.lower(), replies.get("*"))
        if reply:
            log.info("recipient %s answered %s", address, reply)
            return reply
        local_part = address.rsplit("@", 1)[0].lower()
        if self.refuse_prefix and local_part.startswith(self.refuse_prefix):
            log.info("refused recipient %s", address)
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        reply = self.control.get("message_reply")
        if reply:
            log.info("message from %s answered %s", envelope.mail_from, reply)
            return reply
        login = getattr(session.auth_data, "login", b"").decode("utf-8", "replace")
        stored = {"mail_from": envelope.mail_from, "rcpt_tos": list(envelope.rcpt_tos),
                  "login": login, "connection": server.connection_number}
        path = self.mail_folder.store(stored, envelope.original_content)
        log.info("stored %s from %s to %s", path.name, envelope.mail_from,
                 ", ".join(envelope.rcpt_tos))
        if self.control.take("drop_after_text"):
            # As a line that breaks after the text went out: the client never
            # hears whether the message was taken.
            log.info("connection %d dropped after the text", server.connection_number)
            server.transport.abort()
        return "250 Message accepted for delivery"


class SingleAccountAuthenticator:
    def __init__(self, user: str, password: str):
        self.user = user.encode()
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        accepted = (isinstance(auth_data, LoginPassword)
                    and auth_data.login == self.user
                    and auth_data.password == self.password)
        log.info("AUTH %s for %r: %s", mechanism,
                 getattr(auth_data, "login", b"").decode("utf-8", "replace"),
                 "accepted" if accepted else "refused")
        # handled=False lets aiosmtpd answer a refusal with 535; auth_data
        # becomes session.auth_data, whose login is recorded with each message.
        return AuthResult(success=accepted, handled=False, auth_data=auth_data)


class SteeredSMTP(SMTP):
    """aiosmtpd's server with a number per connection, and the SIZE limit and
    the replies to STARTTLS and DATA taken from the control file."""

    connections = itertools.count(1)

    def __init__(self, handler, control: Control, **kwargs):
        size_limit = control.get("size_limit")
        if size_limit:
            kwargs["data_size_limit"] = int(size_limit)
        super().__init__(handler, **kwargs)
        self.control = control
        self.connection_number = next(SteeredSMTP.connections)

    async def smtp_STARTTLS(self, arg):
        reply = self.control.get("starttls_reply")
        if reply:
            log.info("STARTTLS answered %s", reply)
            await self.push(reply)
            return
        await super().smtp_STARTTLS(arg)

    async def smtp_DATA(self, arg):
        reply = self.control.get("data_reply")
        if reply and self.envelope.rcpt_tos and not arg:
            log.info("DATA answered %s", reply)
            await self.push(reply)
            return
        await super().smtp_DATA(arg)


class PreboundController(Controller):
    """Serves on a socket bound beforehand, so port 0 can pick a free port
    without a window in which another process could take it."""

    def __init__(self, handler, listening_socket: socket.socket, control: Control, **kwargs):
        host, port = listening_socket.getsockname()[:2]
        super().__init__(handler, hostname=host, port=port, **kwargs)
        self.listening_socket = listening_socket
        self.control = control

    def factory(self):
        return SteeredSMTP(self.handler, self.control, **self.SMTP_kwargs)

    def _create_server(self):
        return self.loop.create_server(self._factory_invoker,
                                       sock=self.listening_socket,
                                       ssl=self.ssl_context)


def tls_context(cert: str, key: str) -> ssl.SSLContext:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    return context


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--port-file", required=True,
                        help="written with the port once the server answers")
    parser.add_argument("--starttls-port", type=int, default=0,
                        help="port of the STARTTLS listener; 0 picks a free port")
    parser.add_argument("--starttls-port-file",
                        help="starts the STARTTLS listener and writes its port here")
    parser.add_argument("--maildir", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--refuse-prefix", default="rifiutato",
                        help="recipients whose local part begins with this get 550; "
                             "empty refuses nobody")
    parser.add_argument("--control-file",
                        help="JSON file through which tests steer the server")
    return parser.parse_args()


def main() -> None:
    logging.basicConfig(level=logging.INFO,
                        format="%(asctime)s %(name)s %(levelname)s %(message)s")
    # Over implicit TLS aiosmtpd does not see a STARTTLS layer, so AUTH must be
    # allowed "without TLS"; it warns about that combination on every session.
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
    logging.getLogger("mail.log").addFilter(
        lambda record: "auth_required == True but auth_require_tls" not in record.getMessage())

    args = parse_arguments()
    user = os.environ["ZELVANO_TEST_SMTP_USER"]
    password = os.environ["ZELVANO_TEST_SMTP_PASSWORD"]
    maildir = Path(args.maildir)
    maildir.mkdir(parents=True, exist_ok=True)
    control = Control(args.control_file)
    handler = StoringHandler(MailFolder(maildir), args.refuse_prefix, control)
    context = tls_context(args.cert, args.key)
    authenticator = SingleAccountAuthenticator(user, password)

    controllers = [(PreboundController(
        handler, socket.create_server((args.host, args.port)), control,
        loop=asyncio.new_event_loop(),
        ssl_context=context,
        server_hostname="localhost",
        authenticator=authenticator,
        auth_required=True,
        auth_require_tls=False,
    ), args.port_file)]
    if args.starttls_port_file:
        # Plain until STARTTLS, which comes before any login.
        controllers.append((PreboundController(
            handler, socket.create_server((args.host, args.starttls_port)), control,
            loop=asyncio.new_event_loop(),
            tls_context=context,
            require_starttls=True,
            server_hostname="localhost",
            authenticator=authenticator,
            auth_required=True,
        ), args.starttls_port_file))

    stop_requested = threading.Event()
    for signal_number in (signal.SIGTERM, signal.SIGINT):
        signal.signal(signal_number, lambda *_: stop_requested.set())

    for controller, port_file in controllers:
        controller.start()  # returns after a connection got the greeting
        write_atomically(Path(port_file), b"%d\n" % controller.port)
        log.info("listening on %s:%d", args.host, controller.port)
    stop_requested.wait()
    for controller, _ in controllers:
        controller.stop()
    log.info("stopped")


if __name__ == "__main__":
    main()
