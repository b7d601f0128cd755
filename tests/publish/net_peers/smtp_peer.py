#!/usr/bin/env python3
"""A mail server for the e-mail tests, on 127.0.0.1 only, storing every message it accepts in a
Maildir folder. Arguments: port maildir [certificate key] (with both, it offers STARTTLS)."""
import asyncio
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.handlers import Mailbox


def main():
    port, maildir = int(sys.argv[1]), sys.argv[2]
    context = None
    if len(sys.argv) > 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
    controller = Controller(Mailbox(maildir), hostname="127.0.0.1", port=port, tls_context=context,
                            require_starttls=False)
    controller.start()
    try:
        asyncio.new_event_loop().run_forever()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
