#!/usr/bin/env python3
"""Loopback HTTP server on the Linux side for the Windows tests running under Wine.

Prints "PORT <http port> CLOSED <a port nobody listens on> TLS <https port>" on its first line,
then serves until killed. A path with a segment "status-NNN" is answered with status NNN and a
JSON error body naming it; "break-off" gets a status line and part of the announced body; every
other request is echoed back as JSON with status 200. The HTTPS
port presents a self-signed certificate for localhost that no authority vouches for.
"""
import json
import re
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def error_body(status):
    return json.dumps({"error": {"code": status, "message": f"status-{status} requested"}},
                      separators=(",", ":"))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if re.search(r"/break-off(?:[/?]|$)", self.path):
            # Announces a longer body than it sends, then hangs up.
            self.send_response(502)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b'{"partial')
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        match = re.search(r"/status-(\d{3})(?:[/?]|$)", self.path)
        if match:
            status = int(match.group(1))
            payload = error_body(status).encode()
        else:
            status = 200
            payload = json.dumps({
                "method": self.command,
                "target": self.path,
                "content_type": self.headers.get("Content-Type"),
                "authorization": self.headers.get("Authorization"),
                "body": body.decode("utf-8", "replace"),
            }, separators=(",", ":")).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    do_GET = do_POST = do_PATCH = do_PUT = do_DELETE = answer

    def log_message(self, *args):
        pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def untrusted_tls_server():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-days", "2", "-subj", "/CN=localhost",
             "-addext", "subjectAltName=DNS:localhost",
             "-keyout", f"{folder}/key.pem", "-out", f"{folder}/cert.pem"],
            check=True, capture_output=True)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(f"{folder}/cert.pem", f"{folder}/key.pem")
    server.socket = context.wrap_socket(server.socket, server_side=True)
    return server


if __name__ == "__main__":
    closed = free_port()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    tls = untrusted_tls_server()
    threading.Thread(target=tls.serve_forever, daemon=True).start()
    print(f"PORT {server.server_address[1]} CLOSED {closed} TLS {tls.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    sys.exit(0)
