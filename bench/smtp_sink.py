"""A mail sink for the benchmarks: plain SMTP on 127.0.0.1 and a free port.

Prints "PORT n" and "READY", then serves until standard input closes. It
announces SIZE and AUTH PLAIN/LOGIN, takes any login, reads each message's
data and throws it away, so that only the client's cost is measured. Each
accepted message adds a line "MESSAGE bytes" to standard output, each
connection a line "CONNECTION".

  smtp_sink.py [--starttls CERT KEY]   STARTTLS offered (and required) with
                                        that certificate and key
"""
import asyncio
import ssl
import sys

GREETING = b"220 sink ESMTP\r\n"
EHLO = b"250-sink\r\n250-SIZE 1073741824\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n"
EHLO_BEFORE_TLS = b"250-sink\r\n250-SIZE 1073741824\r\n250 STARTTLS\r\n"
TLS = None  # the server's context when STARTTLS is offered
END = b"\r\n.\r\n"


async def read_data(reader):
    """Reads up to the lone dot and returns the bytes read."""
    total = 0
    tail = b"\r\n"  # the data starts on a fresh line
    while True:
        block = await reader.read(1 << 20)
        if not block:
            raise ConnectionError("the client left in the middle of a message")
        total += len(block)
        # The client waits for the reply after the dot, so the end of the
        # data is the end of what arrived; it may straddle two reads.
        joined = tail + block[-len(END):]
        if joined.endswith(END):
            return total
        tail = joined[-(len(END) - 1):]


async def session(reader, writer):
    print("CONNECTION", flush=True)
    writer.write(GREETING)
    secured = TLS is None
    try:
        while line := await reader.readline():
            verb = line.split(b" ", 1)[0].strip().upper()
            if verb in (b"EHLO", b"HELO"):
                writer.write(EHLO if secured else EHLO_BEFORE_TLS)
            elif verb == b"STARTTLS" and not secured:
                writer.write(b"220 2.0.0 Ready to start TLS\r\n")
                await writer.drain()
                await writer.start_tls(TLS)
                secured = True
                continue
            elif not secured:
                writer.write(b"530 5.7.0 Must issue a STARTTLS command first\r\n")
            elif verb == b"AUTH":
                words = line.split()
                if words[1].upper() == b"LOGIN":
                    for prompt in (b"334 VXNlcm5hbWU6\r\n", b"334 UGFzc3dvcmQ6\r\n"):
                        writer.write(prompt)
                        await reader.readline()
                elif len(words) == 2:  # PLAIN with the credentials on the next line
                    writer.write(b"334 \r\n")
                    await reader.readline()
                writer.write(b"235 2.7.0 Authentication successful\r\n")
            elif verb == b"DATA":
                writer.write(b"354 End data with <CR><LF>.<CR><LF>\r\n")
                await writer.drain()
                size = await read_data(reader)
                print("MESSAGE", size, flush=True)
                writer.write(b"250 2.0.0 Accepted\r\n")
            elif verb == b"QUIT":
                writer.write(b"221 2.0.0 Bye\r\n")
                break
            elif verb in (b"MAIL", b"RCPT", b"RSET", b"NOOP"):
                writer.write(b"250 2.0.0 OK\r\n")
            else:
                writer.write(b"502 5.5.2 Command not implemented\r\n")
            await writer.drain()
    except (ConnectionError, ssl.SSLError):
        pass
    finally:
        writer.close()


async def main():
    global TLS
    if len(sys.argv) == 4 and sys.argv[1] == "--starttls":
        TLS = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        TLS.load_cert_chain(sys.argv[2], sys.argv[3])
    loop = asyncio.get_running_loop()
    server = await asyncio.start_server(session, "127.0.0.1", 0)
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    print("READY", flush=True)
    finished = loop.create_future()
    loop.add_reader(sys.stdin.fileno(), lambda: finished.done() or finished.set_result(None))
    await finished
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
