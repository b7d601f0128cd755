#!/usr/bin/env python3
"""Prints, as JSON, every message of a Maildir folder decoded with Python's email package: the
envelope (X-MailFrom, X-RcptTo), the From, To and Subject headers (decoded), the text body and
the attachments in their order, their bytes in base64."""
import base64
import email
import email.policy
import json
import mailbox
import sys


def main(folder):
    out = []
    box = mailbox.Maildir(folder, factory=None)
    for key in box.keys():
        # The stored bytes as they are, not as the mailbox module writes them out again.
        parsed = email.message_from_bytes(box.get_bytes(key), policy=email.policy.default)
        body, attachments = b"", []
        for part in parsed.walk():
            if part.is_multipart():
                continue
            data = part.get_payload(decode=True) or b""
            if part.get_filename():
                attachments.append({"name": part.get_filename(), "data": base64.b64encode(data).decode()})
            elif part.get_content_type() == "text/plain":
                body = data
        out.append({
            "mail_from": str(parsed.get("X-MailFrom", "")),
            "rcpt_to": str(parsed.get("X-RcptTo", "")),
            "from": str(parsed.get("From", "")),
            "to": str(parsed.get("To", "")),
            "subject": str(parsed.get("Subject", "")),
            "body": base64.b64encode(body).decode(),
            "attachments": attachments,
        })
    print(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv[1])
