"""A pyftpdlib server on 127.0.0.1 for the transfer tests.

Usage: ftp_server.py ROOT MODE [USER PASSWORD] [OPTION...]
MODE: plain, tls (explicit TLS, a certificate made here) or stall (accepts
connections and never answers). Prints "PORT n", for tls "CA path", and
"READY" on standard output, then serves until standard input closes.

Options, each a misbehaviour or a record a test asks for:
  --tickets         tls: send TLS 1.3 session tickets after every handshake,
                    as OpenSSL does by default (without it none are sent)
  --truncate        keep only the first half of every stored file, still
                    answering 226
  --drop-after=N    close the control connection at the first STOR after N
                    files were stored, once
  --slow=BYTES      plain: read uploads at BYTES per second
  --cut-after=BYTES once BYTES of an upload have arrived, close its data and
                    control connections without a reply, once, leaving the
                    part received
  --no-mlst         offer neither MLST nor MLSD, in FEAT or as commands
  --mlsd-lines=PATH add the bytes of PATH to every MLSD listing
  --mlsd-padding=BYTES
                    add about BYTES of folder entries to every MLSD listing
  --log=PATH        append every command received to PATH, each line starting
                    with "tls" or "clear" for the control connection's state
"""
import datetime
import ipaddress
import os
import socket
import sys
import ctypes
import threading


def make_certificate(folder):
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID

    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")])
    now = datetime.datetime.utcnow()
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=2))
            .add_extension(x509.SubjectAlternativeName(
                [x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]), critical=False)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .sign(key, hashes.SHA256()))
    cert_path = os.path.join(folder, "server-cert.pem")
    key_path = os.path.join(folder, "server-key.pem")
    with open(cert_path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(key_path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM,
                                  serialization.PrivateFormat.TraditionalOpenSSL,
                                  serialization.NoEncryption()))
    return cert_path, key_path


def stall():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT", listener.getsockname()[1], flush=True)
    print("READY", flush=True)
    held = []

    def accept():
        while True:
            held.append(listener.accept()[0])

    threading.Thread(target=accept, daemon=True).start()
    sys.stdin.read()


def without_session_tickets(context):
    # A TLS 1.3 client that closes a data connection without reading the
    # tickets makes its kernel answer with RST, and the server's kernel then
    # drops upload bytes not yet read. pyOpenSSL 23 has no call for this.
    from OpenSSL._util import ffi
    libssl = ctypes.CDLL("libssl.so.3")
    libssl.SSL_CTX_set_num_tickets.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
    address = int(ffi.cast("uintptr_t", context._context))
    if libssl.SSL_CTX_set_num_tickets(address, 0) != 1:
        raise RuntimeError("session tickets cannot be switched off")


def with_misbehaviour(base, options):
    from pyftpdlib.handlers import BufferedIteratorProducer
    state = {"stored": 0, "dropped": False}
    log_path = options.get("log")

    class Misbehaving(base):
        if "no-mlst" in options:
            proto_cmds = {name: entry for name, entry in base.proto_cmds.items()
                          if name not in ("MLST", "MLSD")}

        def pre_process_command(self, line, cmd, arg):
            if log_path:
                secure = getattr(self, "_ssl_established", False)
                with open(log_path, "a", encoding="utf-8", errors="replace") as log:
                    log.write(("tls " if secure else "clear ") + line + "\n")
            return super().pre_process_command(line, cmd, arg)

        def ftp_MLSD(self, path):
            if "mlsd-lines" not in options and "mlsd-padding" not in options:
                return super().ftp_MLSD(path)
            perms = self.authorizer.get_perms(self.username)
            entries = self.fs.format_mlsx(path, self.fs.listdir(path), perms,
                                          self._current_facts)

            def listing():
                yield from entries
                if "mlsd-lines" in options:
                    with open(options["mlsd-lines"], "rb") as lines:
                        yield lines.read()
                block = b"type=dir; padding\r\n" * (1 << 16)
                for _ in range(-(-int(options.get("mlsd-padding", 0)) // len(block))):
                    yield block

            self.push_dtp_data(BufferedIteratorProducer(listing()), isproducer=True, cmd="MLSD")
            return path

        def ftp_STOR(self, file, mode="w"):
            limit = options.get("drop-after")
            if limit is not None and state["stored"] >= int(limit) and not state["dropped"]:
                state["dropped"] = True
                self.close()
                return None
            return super().ftp_STOR(file, mode)

        def on_file_received(self, file):
            state["stored"] += 1
            if "truncate" in options:
                os.truncate(file, os.path.getsize(file) // 2)
            super().on_file_received(file)

    return Misbehaving


def cutting(base, limit):
    state = {"cut": False}

    class Cutting(base):
        def handle_read(self):
            super().handle_read()
            if not state["cut"] and self.tot_bytes_received >= limit:
                state["cut"] = True
                self.cmd_channel.close()

        handle_read_event = handle_read  # the base binds its own to this name

    return Cutting


def serve(root, mode, user, password, options):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import (FTPHandler, ThrottledDTPHandler, TLS_DTPHandler,
                                    TLS_FTPHandler)
    from pyftpdlib.servers import FTPServer

    authorizer = DummyAuthorizer()
    if user:
        authorizer.add_user(user, password, root, perm="elradfmwMT")
    else:
        authorizer.add_anonymous(root, perm="elradfmwMT")

    def with_quota(base):
        # A name holding "full" meets a full disk, as a server reports it; a
        # path holding "hostile" gets a refusal that carries terminal
        # controls (C1 CSI, ESC, DEL, a bidi override) and the password.
        class QuotaHandler(base):
            def ftp_STOR(self, file, mode="w"):
                if "full" in os.path.basename(file):
                    self.respond("552 Requested file action aborted. Exceeded storage "
                                 "allocation.")
                    return None
                if "hostile" in file:
                    self.respond("553 \u009b2J\x1b[31m\x7f\u202e refused for " + password +
                                 " here")
                    return None
                return super().ftp_STOR(file, mode)
        return QuotaHandler

    if mode == "tls":
        class DataHandler(TLS_DTPHandler):
            # Debian's pyftpdlib stops reading while the handshake runs.
            def readable(self):
                return self._ssl_accepting or super().readable()

        class Handler(with_misbehaviour(with_quota(TLS_FTPHandler), options)):
            dtp_handler = DataHandler
            tls_control_required = True
            tls_data_required = True

        cert, key = make_certificate(root + ".tls")
        Handler.certfile = cert
        Handler.keyfile = key
        if "tickets" not in options:
            without_session_tickets(Handler.get_ssl_context())
    else:
        class Handler(with_misbehaviour(with_quota(FTPHandler), options)):
            pass
        if "slow" in options:
            class SlowDataHandler(ThrottledDTPHandler):
                read_limit = int(options["slow"])
            Handler.dtp_handler = SlowDataHandler
        cert = None
    if "cut-after" in options:
        Handler.dtp_handler = cutting(Handler.dtp_handler, int(options["cut-after"]))
    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0.05
    Handler.banner = "quarvel test server ready"
    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT", server.address[1], flush=True)
    if cert:
        print("CA", cert, flush=True)
    print("READY", flush=True)
    threading.Thread(target=server.serve_forever, kwargs={"handle_exit": False},
                     daemon=True).start()
    sys.stdin.read()
    server.close_all()


def main():
    words = [word for word in sys.argv[1:] if not word.startswith("--")]
    options = dict((word[2:].split("=", 1) + [""])[:2]
                   for word in sys.argv[1:] if word.startswith("--"))
    root, mode = words[0], words[1]
    user = words[2] if len(words) > 2 else ""
    password = words[3] if len(words) > 3 else ""
    if mode == "stall":
        stall()
    else:
        if mode == "tls":
            os.makedirs(root + ".tls", exist_ok=True)
        serve(root, mode, user, password, options)


if __name__ == "__main__":
    main()
