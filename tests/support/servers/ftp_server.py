"""A pyftpdlib server on 127.0.0.1 for the transfer tests.

Usage: ftp_server.py ROOT MODE [USER PASSWORD]
MODE: plain, tls (explicit TLS, a certificate made here) or stall (accepts
connections and never answers). Prints "PORT n", for tls "CA path", and
"READY" on standard output, then serves until standard input closes.
"""
import datetime
import ipaddress
import os
import socket
import sys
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


def serve(root, mode, user, password):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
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

        class Handler(with_quota(TLS_FTPHandler)):
            dtp_handler = DataHandler
            tls_control_required = True
            tls_data_required = True

        cert, key = make_certificate(root + ".tls")
        Handler.certfile = cert
        Handler.keyfile = key
    else:
        Handler = with_quota(FTPHandler)
        cert = None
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
    root, mode = sys.argv[1], sys.argv[2]
    user = sys.argv[3] if len(sys.argv) > 3 else ""
    password = sys.argv[4] if len(sys.argv) > 4 else ""
    if mode == "stall":
        stall()
    else:
        if mode == "tls":
            os.makedirs(root + ".tls", exist_ok=True)
        serve(root, mode, user, password)


if __name__ == "__main__":
    main()
