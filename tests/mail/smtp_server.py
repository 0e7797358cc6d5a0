"""An SMTP server for the mail tests, on 127.0.0.1 and a free port.

Prints the bound port on the first line of standard output, then serves
until standard input closes (the test ends) or it is killed.

  smtp_server.py --cert C --key K --user U --password P   STARTTLS, AUTH over TLS only
  smtp_server.py --no-tls --user U --password P           no STARTTLS offered
  smtp_server.py --silent                                 accepts and never speaks
  smtp_server.py --make-cert DIR                          writes DIR/cert.pem and DIR/key.pem
"""
import argparse
import asyncio
import logging
import ssl
import subprocess
import sys

from aiosmtpd.handlers import Sink
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def make_cert(folder):
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
         "-keyout", folder + "/key.pem", "-out", folder + "/cert.pem"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Authenticator:
    def __init__(self, user, password):
        self.user = user.encode()
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == self.user
              and auth_data.password == self.password)
        return AuthResult(success=ok, handled=False)


async def hold(reader, writer):
    await reader.read()  # says nothing until the client leaves
    writer.close()


async def serve(args):
    loop = asyncio.get_running_loop()
    if args.silent:
        server = await asyncio.start_server(hold, "127.0.0.1", 0)
    else:
        context = None
        if not args.no_tls:
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(args.cert, args.key)
        authenticator = Authenticator(args.user, args.password)
        server = await loop.create_server(
            lambda: SMTP(Sink(), hostname="quarvel-test", tls_context=context,
                         authenticator=authenticator, auth_require_tls=True),
            "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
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
    args = parser.parse_args()
    if args.make_cert:
        make_cert(args.make_cert)
        return
    asyncio.run(serve(args))


if __name__ == "__main__":
    main()
