#!/usr/bin/env python3
"""Test-only https service on 127.0.0.1 for the transfer tests (Python standard library only).

Usage: loopback_https.py CERT KEY
Prints "PORT <https port> SILENT <tcp port>" once both listen; the silent port accepts connections and
never sends a byte. Body byte i is i % 251. Routes (query: size=N bytes, sent=M bytes actually sent):
  /files/NAME            the body with its length        /nolength/NAME  the body, no length, then close
  /slow/NAME?delay=MS    the body in 64 KiB pieces with a pause between them
  /stall/NAME            the length, half the body, then nothing
  /short/NAME, /long/NAME  announce size, send sent      /status/CODE    that status with a small body
  /redirect/K/REST       K redirects, then /REST          /tohttp/REST    a redirect to http
POST (every request is kept as posts/N.body and posts/N.json {"path", "auth", "content_type"} beside
the certificate, the .json last):
  /api/PROJECT/envelope/ a crash-report ingest: 200 {"id": ...}    /status/CODE    that status
"""

import http.server
import json
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse


def body(size):
    return bytes(i % 251 for i in range(251)) * (size // 251) + bytes(range(size % 251))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def send_body(self, data, announced=None, pieces=1 << 16, delay=0.0):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if announced is not None:
            self.send_header("Content-Length", str(announced))
        self.end_headers()
        for start in range(0, len(data), pieces):
            self.wfile.write(data[start:start + pieces])
            self.wfile.flush()
            if delay:
                time.sleep(delay)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        size = int(query.get("size", "1000"))
        sent = int(query.get("sent", str(size)))
        parts = url.path.split("/")
        route = parts[1] if len(parts) > 1 else ""
        origin = "127.0.0.1:%d" % self.server.server_address[1]
        try:
            if route == "files":
                self.send_body(body(size), size)
            elif route == "nolength":
                self.send_body(body(size))
            elif route == "slow":
                self.send_body(body(size), size, delay=int(query.get("delay", "20")) / 1000.0)
            elif route == "stall":
                self.send_body(body(size // 2), size)
                time.sleep(3600)
            elif route in ("short", "long"):
                self.send_body(body(sent), size)
            elif route == "status":
                message = b"not this one\n"
                self.send_response(int(parts[2]))
                self.send_header("Content-Length", str(len(message)))
                self.end_headers()
                self.wfile.write(message)
            elif route == "redirect":
                left = int(parts[2])
                rest = "/".join(parts[3:])
                target = "/redirect/%d/%s" % (left - 1, rest) if left > 1 else "/" + rest
                if url.query:
                    target += "?" + url.query
                self.send_response(302)
                self.send_header("Location", "https://%s%s" % (origin, target))
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif route == "tohttp":
                self.send_response(302)
                self.send_header("Location", "http://%s/%s" % (origin, "/".join(parts[2:])))
                self.send_header("Content-Length", "0")
                self.end_headers()
            else:
                self.send_error(404)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        data = self.rfile.read(length)
        with self.server.post_lock:
            self.server.post_count += 1
            number = self.server.post_count
        folder = self.server.post_folder
        with open(os.path.join(folder, "%d.body" % number), "wb") as out:
            out.write(data)
        record = {"path": self.path, "auth": self.headers.get("X-Sentry-Auth", ""),
                  "content_type": self.headers.get("Content-Type", "")}
        with open(os.path.join(folder, "%d.tmp" % number), "w") as out:
            json.dump(record, out)
        os.rename(os.path.join(folder, "%d.tmp" % number), os.path.join(folder, "%d.json" % number))
        parts = urllib.parse.urlsplit(self.path).path.split("/")
        try:
            if len(parts) == 5 and parts[1] == "api" and parts[3] == "envelope":
                reply = json.dumps({"id": str(number)}).encode()
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)
            elif len(parts) > 2 and parts[1] == "status":
                self.send_response(int(parts[2]))
                self.send_header("Content-Length", "0")
                self.end_headers()
            else:
                self.send_error(404)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def shutdown_request(self, request):
        # A TLS close the client can tell from a cut connection.
        try:
            request = request.unwrap()
        except (OSError, ValueError):
            pass
        super().shutdown_request(request)

    def handle_error(self, request, client_address):
        pass  # a client that refuses the certificate or hangs up is what some tests do


def silent(listener):
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)


def main():
    cert, key = sys.argv[1], sys.argv[2]
    server = Server(("127.0.0.1", 0), Handler)
    server.post_folder = os.path.join(os.path.dirname(os.path.abspath(cert)), "posts")
    os.makedirs(server.post_folder, exist_ok=True)
    server.post_lock = threading.Lock()
    server.post_count = 0
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # The handshake happens in the request's own thread, so that a stalled client holds up no other.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    threading.Thread(target=silent, args=(listener,), daemon=True).start()
    print("PORT %d SILENT %d" % (server.server_address[1], listener.getsockname()[1]), flush=True)
    # Ends with the test process that started it, also when that one is killed.
    threading.Thread(target=server.serve_forever, daemon=True).start()
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)


if __name__ == "__main__":
    main()
