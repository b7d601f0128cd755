#!/usr/bin/env python3
"""A web server for the download tests, on 127.0.0.1 only: serves the files of a folder and a few
addresses of its own. Arguments: port folder [certificate key] (with both, it speaks HTTPS).

  /agent           the request's User-Agent header as the body
  /redirect-file   a redirection to a file: address
  /redirect/<name> a redirection to /<name>
  /slow            1 KB every 50 ms for a minute
  /endless         data without end, as fast as it is read
"""
import http.server
import ssl
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_body(self, body):
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def stream(self, pause):
        self.send_response(200)
        self.end_headers()
        block = bytes(range(256)) * 4
        end = time.time() + 60
        try:
            while time.time() < end:
                self.wfile.write(block)
                if pause:
                    self.wfile.flush()
                    time.sleep(pause)
        except OSError:
            pass

    def do_GET(self):
        if self.path == "/agent":
            self.send_body(self.headers.get("User-Agent", "").encode())
        elif self.path == "/redirect-file":
            self.send_response(302)
            self.send_header("Location", "file:///etc/hostname")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path.startswith("/redirect/"):
            self.send_response(302)
            self.send_header("Location", "/" + self.path[len("/redirect/"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path == "/slow":
            self.stream(0.05)
        elif self.path == "/endless":
            self.stream(0)
        else:
            super().do_GET()


def main():
    port, folder = int(sys.argv[1]), sys.argv[2]

    def handler(*args, **kwargs):
        return Handler(*args, directory=folder, **kwargs)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.daemon_threads = True
    if len(sys.argv) > 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
