"""An SMTP server for the mail tests, on 127.0.0.1 and a free port.

Prints "PORT n" and "READY" on standard output, then serves until standard
input closes (the test ends) or it is killed.

  smtp_server.py --cert C --key K --user U --password P   STARTTLS, AUTH over TLS only
  smtp_server.py --no-tls --user U --password P           no STARTTLS offered
  smtp_server.py --silent                                 accepts and never speaks
  smtp_server.py --make-cert DIR                          writes DIR/cert.pem and DIR/key.pem

Options of a serving server:
  --save DIR          each accepted message is written whole to DIR/N.eml (N from 1),
                      its envelope to DIR/N.envelope ("from", "option", "rcpt" lines)
  --size-limit BYTES  the SIZE the server announces and enforces (aiosmtpd's data_size_limit)
  --size-limit-file FILE  each new connection announces and enforces the SIZE written in
                      FILE at its start (instead of --size-limit), so a test may change it
  --refuse ADDRESS    RCPT TO this address is answered 550 (repeatable)
  --drop-after BYTES  after 354 the server reads BYTES of the message and hangs up
  --drop-message N    the Nth message sent to the server (counted over all connections) is
                      cut off: after 354 the server reads a little of it and hangs up
  --stall-data        after 354 the server reads the message and never answers
  --log FILE          each AUTH, DATA, RSET and QUIT of every client appended to FILE, a line each
  --stall-quit        QUIT is never answered
  --hang-up-after-message  the server closes the connection after each message it takes
  --hostile-auth-reply a refused AUTH is answered with C1 controls (raw and UTF-8), DEL,
                      and the client's AUTH PLAIN base64 and password echoed back
"""
import argparse
import asyncio
import base64
import logging
import os
import ssl
import subprocess
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def make_cert(folder):
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
         "-keyout", folder + "/key.pem", "-out", folder + "/cert.pem"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def note(log, verb):
    if log:
        with open(log, "a") as file:
            file.write(verb + "\n")


class Authenticator:
    def __init__(self, user, password, hostile, log):
        self.user = user.encode()
        self.password = password.encode()
        self.hostile = hostile
        self.log = log

    def __call__(self, server, session, envelope, mechanism, auth_data):
        note(self.log, "AUTH")
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == self.user
              and auth_data.password == self.password)
        if ok or not self.hostile or not isinstance(auth_data, LoginPassword):
            return AuthResult(success=ok, handled=False)
        plain = base64.b64encode(b"\0" + auth_data.login + b"\0" + auth_data.password)
        server.transport.write(b"535 5.7.8 \x9b31mred\xc2\x9b2J\x7f " + plain + b" " +
                               auth_data.password + b"\r\n")
        return AuthResult(success=False, handled=True)


class Keeper:
    """Refuses the listed recipients and saves every message it accepts."""

    def __init__(self, folder, refused):
        self.folder = folder
        self.refused = set(refused)
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refused:
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.folder:
            self.count += 1
            base = os.path.join(self.folder, str(self.count))
            lines = ["from " + envelope.mail_from]
            lines += ["option " + option for option in envelope.mail_options]
            lines += ["rcpt " + address for address in envelope.rcpt_tos]
            write_whole(base + ".envelope", ("\n".join(lines) + "\n").encode())
            write_whole(base + ".eml", envelope.original_content)
        return "250 Message accepted for delivery"


def write_whole(path, content):
    # The test sees a message only once it is complete.
    with open(path + ".part", "wb") as file:
        file.write(content)
    os.rename(path + ".part", path)


class LoggingSMTP(SMTP):
    """Notes the commands a test counts; may fall silent at QUIT, or cut off
    one message."""

    messages = 0  # DATA commands over all connections

    def __init__(self, *args, log=None, stall_quit=False, hang_up=False, drop_message=None,
                 **kwargs):
        super().__init__(*args, **kwargs)
        self.log = log
        self.stall_quit = stall_quit
        self.hang_up = hang_up
        self.drop_message = drop_message

    async def smtp_DATA(self, arg):
        note(self.log, "DATA")
        LoggingSMTP.messages += 1
        if LoggingSMTP.messages == self.drop_message:
            await self.push("354 End data with <CR><LF>.<CR><LF>")
            await self._reader.read(1024)
            self.transport.close()
            return
        await super().smtp_DATA(arg)
        if self.hang_up:
            self.transport.close()

    async def smtp_RSET(self, arg):
        note(self.log, "RSET")
        await super().smtp_RSET(arg)

    async def smtp_QUIT(self, arg):
        note(self.log, "QUIT")
        if self.stall_quit:
            await self._reader.read()  # until the client leaves
            self.transport.close()
            return
        await super().smtp_QUIT(arg)


class DroppingSMTP(LoggingSMTP):
    """Takes the envelope, then leaves in the middle of the message, or
    takes the message and falls silent (drop_after None)."""

    def __init__(self, *args, drop_after, **kwargs):
        super().__init__(*args, **kwargs)
        self.drop_after = drop_after

    async def smtp_DATA(self, arg):
        await self.push("354 End data with <CR><LF>.<CR><LF>")
        if self.drop_after is None:
            await self._reader.read()  # until the client leaves
        else:
            await self._reader.readexactly(self.drop_after)
        self.transport.close()


async def hold(reader, writer):
    await reader.read()  # says nothing until the client leaves
    writer.close()


def size_limit(args):
    if args.size_limit_file:
        with open(args.size_limit_file) as file:
            return int(file.read())
    return args.size_limit


async def serve(args):
    loop = asyncio.get_running_loop()
    if args.silent:
        server = await asyncio.start_server(hold, "127.0.0.1", 0)
    else:
        context = None
        if not args.no_tls:
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(args.cert, args.key)
        authenticator = Authenticator(args.user, args.password, args.hostile_auth_reply, args.log)
        handler = Keeper(args.save, args.refuse)
        extra = {"log": args.log, "stall_quit": args.stall_quit,
                 "hang_up": args.hang_up_after_message, "drop_message": args.drop_message}
        kind = LoggingSMTP
        if args.drop_after is not None or args.stall_data:
            kind = DroppingSMTP
            extra["drop_after"] = args.drop_after
        server = await loop.create_server(
            lambda: kind(handler, hostname="quarvel-test", tls_context=context,
                         authenticator=authenticator, auth_require_tls=True,
                         data_size_limit=size_limit(args), **extra),
            "127.0.0.1", 0)
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    print("READY", flush=True)
    finished = loop.create_future()
    loop.add_reader(sys.stdin.fileno(), lambda: finished.done() or finished.set_result(None))
    await finished
    server.close()


def main():
    # The tests read the client's side; refused handshakes are expected here.
    logging.disable(logging.CRITICAL)
    parser = argparse.ArgumentParser()
    parser.add_argument("--make-cert")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--no-tls", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--save")
    parser.add_argument("--size-limit", type=int, default=32 * 1024 * 1024)
    parser.add_argument("--size-limit-file")
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--drop-after", type=int)
    parser.add_argument("--drop-message", type=int)
    parser.add_argument("--stall-data", action="store_true")
    parser.add_argument("--hostile-auth-reply", action="store_true")
    parser.add_argument("--log")
    parser.add_argument("--stall-quit", action="store_true")
    parser.add_argument("--hang-up-after-message", action="store_true")
    args = parser.parse_args()
    if args.make_cert:
        make_cert(args.make_cert)
        return
    asyncio.run(serve(args))


if __name__ == "__main__":
    main()
