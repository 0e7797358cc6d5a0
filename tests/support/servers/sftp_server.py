"""An asyncssh SFTP server on 127.0.0.1 for the transfer tests.

Usage: sftp_server.py ROOT HOSTKEYFILE USER PASSWORD [--truncate] [--bare-listing]
                      [--log=FILE]
--truncate keeps only the first half of every file written, without a word.
--bare-listing gives each listed file's name alone as its long name, as some
servers do, so that a client learns no size from a listing.
--log=FILE appends one line per file request: OPEN, STAT, RENAME, REMOVE
and LIST, each with its path.
The host key is read from HOSTKEYFILE, or made there when it is missing.
Prints "PORT n", "FINGERPRINT SHA256:..." and "READY" on standard output, then serves
ROOT as "/" until standard input closes.
"""
import asyncio
import os
import sys

import asyncssh


def main():
    root, key_file, user, password = sys.argv[1:5]
    options = sys.argv[5:]
    truncate = "--truncate" in options
    bare_listing = "--bare-listing" in options
    log_file = next((o[len("--log="):] for o in options if o.startswith("--log=")), None)

    def log(request, path):
        if log_file:
            with open(log_file, "a") as out:
                out.write(request + " " + os.fsdecode(path) + "\n")
    if os.path.exists(key_file):
        key = asyncssh.read_private_key(key_file)
    else:
        key = asyncssh.generate_private_key("ssh-ed25519")
        key.write_private_key(key_file)

    class Server(asyncssh.SSHServer):
        def begin_auth(self, username):
            return True

        def password_auth_supported(self):
            return True

        def validate_password(self, username, given):
            return username == user and given == password

    class Sftp(asyncssh.SFTPServer):
        def open(self, path, pflags, attrs):
            log("OPEN", path)
            return super().open(path, pflags, attrs)

        def stat(self, path):
            log("STAT", path)
            return super().stat(path)

        def rename(self, oldpath, newpath):
            log("RENAME", newpath)
            return super().rename(oldpath, newpath)

        def remove(self, path):
            log("REMOVE", path)
            return super().remove(path)

        def listdir(self, path):
            log("LIST", path)
            return super().listdir(path)

        def format_longname(self, name):
            if bare_listing:
                name.longname = name.filename
            else:
                super().format_longname(name)

        def close(self, file_obj):
            written = truncate and file_obj.writable()
            super().close(file_obj)
            if written:
                os.truncate(file_obj.name, os.path.getsize(file_obj.name) // 2)

    async def run():
        server = await asyncssh.listen(
            "127.0.0.1", 0, server_host_keys=[key], server_factory=Server,
            sftp_factory=lambda chan: Sftp(chan, chroot=root.encode()),
            allow_scp=False, login_timeout=10)
        port = server.sockets[0].getsockname()[1]
        print("PORT", port, flush=True)
        print("FINGERPRINT", key.get_fingerprint("sha256"), flush=True)
        print("READY", flush=True)
        loop = asyncio.get_running_loop()
        await loop.run_in_executor(None, sys.stdin.read)
        server.close()

    asyncio.run(run())


if __name__ == "__main__":
    main()
