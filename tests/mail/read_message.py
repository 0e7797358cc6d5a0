"""Parses a message the test server saved, with Python's email package, and
writes what the mail tests compare into a folder, one file per field:

  read_message.py MESSAGE FOLDER

from, to, subject (decoded), date (as parsed, ISO 8601, or "unparsable"),
message-id, mime-version, text (the text part, decoded), defects (one per
line, empty when the message is well formed), longest-line (of the raw
message, in bytes), attachments (their count), and per attachment N
(from 1, in order) attachment-N.name, attachment-N.type, attachment-N.bin
(the decoded bytes) and attachment-N.longest (its longest encoded line).
"""
import email
import email.policy
import os
import sys


def longest_header_line(lines, name):
    longest = 0
    inside = False
    for line in lines:
        if line.lower().startswith(name):
            inside = True
        elif not line.startswith((b" ", b"\t")):
            inside = False
        if inside:
            longest = max(longest, len(line))
    return longest


def main():
    source, folder = sys.argv[1], sys.argv[2]
    with open(source, "rb") as file:
        raw = file.read()
    message = email.message_from_bytes(raw, policy=email.policy.default)

    def put(name, content):
        mode = "wb" if isinstance(content, bytes) else "w"
        with open(os.path.join(folder, name), mode) as file:
            file.write(content)

    put("from", str(message["From"]))
    put("to", str(message["To"]))
    put("subject", str(message["Subject"]))
    date = message["Date"]
    put("date", date.datetime.isoformat() if date is not None and date.datetime else "unparsable")
    put("message-id", str(message["Message-ID"]))
    put("mime-version", str(message["MIME-Version"]))
    defects = [str(defect) for part in message.walk() for defect in part.defects]
    put("defects", "\n".join(defects))
    lines = raw.split(b"\r\n")
    put("longest-line", str(max(len(line) for line in lines)))
    put("longest-subject-line", str(longest_header_line(lines, b"subject:")))
    put("longest-disposition-line", str(longest_header_line(lines, b"content-disposition:")))
    body = message.get_body(("plain",))
    put("text", body.get_content() if body is not None else "")
    attachments = list(message.iter_attachments())
    put("attachments", str(len(attachments)))
    for number, part in enumerate(attachments, 1):
        put("attachment-%d.name" % number, part.get_filename() or "")
        put("attachment-%d.type" % number, part.get_content_type())
        put("attachment-%d.bin" % number, part.get_payload(decode=True))
        encoded = part.get_payload(decode=False).splitlines()
        put("attachment-%d.longest" % number, str(max((len(line) for line in encoded), default=0)))


if __name__ == "__main__":
    main()
