#!/usr/bin/env python3
"""A local HTTPS endpoint for the crash-report upload tests.

    https_server.py CERT KEY DIR

Listens on 127.0.0.1 at a free port, which it writes to DIR/port once it
accepts connections; stores each POST as DIR/request-N.bin (first line the
request path, then the body) and answers 200.
"""
import http.server
import os
import ssl
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    count = 0

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().strip().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def do_POST(self):
        body = self.read_body()
        Handler.count += 1
        name = os.path.join(sys.argv[3], "request-%d.bin" % Handler.count)
        with open(name + ".tmp", "wb") as f:
            f.write(self.path.encode() + b"\n" + body)
        os.rename(name + ".tmp", name)
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"OK")

    def log_message(self, *args):
        pass


def main():
    cert, key, out = sys.argv[1:4]
    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(os.path.join(out, "port.tmp"), "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(os.path.join(out, "port.tmp"), os.path.join(out, "port"))
    server.serve_forever()


if __name__ == "__main__":
    main()
