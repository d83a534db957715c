"""A real SMTP server for the tests: Debian's aiosmtpd with its Mailbox handler.

usage: smtp_server.py HOST MAILDIR [--refuse ADDRESS]... [--auth-log FILE] [--echo-auth]
Prints "READY PORT" once it accepts connections, then serves until it is terminated.
With --auth-log it offers AUTH (also without TLS, to tempt a careless client) and writes every
attempt, login and password, as a JSON line to FILE. With --echo-auth it offers AUTH and
refuses every login with a reply that repeats the client's AUTH line, as some servers do.
"""
import argparse
import base64
import json
import os
import signal
import socket
import sys
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.handlers import Mailbox
from aiosmtpd.smtp import AuthResult


class Handler(Mailbox):
    def __init__(self, maildir, refused):
        super().__init__(maildir)
        self.refused = refused

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refused:
            return "550 5.1.1 <%s>: recipient refused by policy" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"


def free_port(host):
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    with socket.socket(family, socket.SOCK_STREAM) as probe:
        probe.bind((host, 0))
        return probe.getsockname()[1]


def exit_with_parent():
    """A test that dies (an aborted sanitizer run) must not leave its server holding its output."""
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host")
    parser.add_argument("maildir")
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--auth-log")
    parser.add_argument("--echo-auth", action="store_true")
    args = parser.parse_args()

    options = {}
    if args.auth_log or args.echo_auth:
        def authenticate(server, session, envelope, mechanism, auth_data):
            if args.echo_auth:
                if mechanism == "PLAIN":
                    line = base64.b64encode(b"\0" + auth_data.login + b"\0" + auth_data.password)
                else:
                    line = base64.b64encode(auth_data.password)
                return AuthResult(success=False, handled=False,
                                  message="535 5.7.8 Authentication failed: AUTH %s %s" % (mechanism, line.decode()))
            with open(args.auth_log, "a") as log:
                log.write(json.dumps({"mechanism": mechanism,
                                      "login": auth_data.login.decode(errors="replace"),
                                      "password": auth_data.password.decode(errors="replace")}) + "\n")
            return AuthResult(success=True)
        options = {"authenticator": authenticate, "auth_require_tls": False}

    port = free_port(args.host)
    controller = Controller(Handler(args.maildir, args.refuse), hostname=args.host, port=port, **options)
    controller.start()
    threading.Thread(target=exit_with_parent, daemon=True).start()
    print("READY", port, flush=True)
    signal.sigwait({signal.SIGTERM, signal.SIGINT})
    controller.stop()


if __name__ == "__main__":
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
    sys.exit(main())
