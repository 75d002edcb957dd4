#!/usr/bin/env python3
"""Test-only https service on 127.0.0.1 for the transfer tests (Python standard library only).

Usage: loopback_https.py CERT KEY [FOLDER CREDENTIAL EMAIL PASSWORD]
Prints "PORT <https port> SILENT <tcp port> KEYS <five comma-separated 64-hex-digit keys>" once both
listen; the silent port accepts connections and never sends a byte. With FOLDER, the web service's
"/api/v1" routes answer too (see ApiHandler below): every request to them is appended to FOLDER/log.jsonl
and FOLDER/scenario.json, read at each request, switches a route's reply. Body byte i is i % 251. Routes (query: size=N bytes, sent=M bytes actually sent):
  /files/NAME            the body with its length        /nolength/NAME  the body, no length, then close
  /slow/NAME?delay=MS    the body in 64 KiB pieces with a pause between them
  /stall/NAME            the length, half the body, then nothing
  /short/NAME, /long/NAME  announce size, send sent      /status/CODE    that status with a small body
  /redirect/K/REST       K redirects, then /REST          /tohttp/REST    a redirect to http
POST (every request is kept as posts/N.body and posts/N.json {"path", "auth", "content_type"} beside
the certificate, the .json last):
  /api/PROJECT/envelope/ a crash-report ingest: 200 {"id": ...}    /status/CODE    that status
"""

import base64
import hashlib
import hmac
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


body_of = body


class Api:
    """The web service's state: the account, the tokens it issued and the keys it signs with."""

    def __init__(self, folder, credential, email, password):
        self.folder = folder
        self.credential = credential
        self.email = email
        self.password = password
        self.keys = [os.urandom(32) for _ in range(5)]
        self.lock = threading.Lock()
        self.issued = 0
        self.access = None
        self.refresh = None

    def log(self, entry):
        with self.lock:
            with open(os.path.join(self.folder, "log.jsonl"), "a", encoding="utf-8") as log:
                log.write(json.dumps(entry) + "\n")

    def scenario(self, route):
        try:
            with open(os.path.join(self.folder, "scenario.json"), encoding="utf-8") as file:
                return json.load(file).get(route, {})
        except (OSError, ValueError):
            return {}

    def issue(self):
        with self.lock:
            self.issued += 1
            self.access = "access-%d" % self.issued
            self.refresh = "refresh-%d" % self.issued
            return self.access, self.refresh


NEWS = [
    {"id": 11, "url": "https://127.0.0.1/news/11", "released_at": "2026-12-01T09:00:00Z",
     "newsinformations": [
         {"title": "Winter release", "summary_gui": "Three new voices.", "language": {"name": "en"}},
         {"title": "冬のリリース", "summary_gui": "新しい声が三つ。", "language": {"name": "ja"}}]},
    {"id": 12, "url": "https://127.0.0.1/news/12", "released_at": "2026-11-02T09:00:00Z",
     "newsinformations": [
         {"title": "Maintenance", "summary_gui": "The service rests on Sunday.", "language": {"name": "en"}},
         {"title": "メンテナンス", "summary_gui": "日曜日に休みます。", "language": {"name": "ja"}}]},
    {"id": 13, "url": "https://127.0.0.1/news/13", "hidden_after_this_version": "1.12",
     "newsinformations": [{"title": "Old news", "summary_gui": "Hidden.", "language": {"name": "en"}}]},
]


# The voice catalogue: one singer that no test installs, and one whose names would leave its folder.
SPEAKERS = [
    {"voices": {"speaker": {"name": "Loopback Aoi", "speakerinformations": [
        {"language": {"name": "en"}, "name": "Loopback Aoi", "description": "A singer of the fake service."}]},
        "lower_note_number": 48, "upper_note_number": 72, "lower_bpm": 60, "upper_bpm": 180,
        "image": "https://127.0.0.1/img/aoi.png", "language": {"name": "ja_JP"}, "type": {"id": 1},
        "voicefiles": [{"name": "LoopbackAoi.voice", "version": "1.0.0", "hash": "0123456789abcdef",
                        "emotions": "normal;soft", "emotion_colors": "#ffffff;#000000",
                        "active_after_this_version": "1.12",
                        "special_symbols": [{"name": "Breathy", "symbol_group": {"symbols": "br"}}]}]}},
    {"voices": {"speaker": {"name": "Loopback Evil"}, "type": {"id": 1}, "language": {"name": "ja_JP"},
                "image": "https://127.0.0.1/img/..%2F..%2Fx.png",
                "voicefiles": [{"name": "../x.voice", "version": "1"}, {"name": "x.voice", "version": "../../.."}]}},
]


class ApiHandler:
    """The "/api/v1" routes of the web service.

    POST auth/token/ (Basic credential; {"email","password",...}) -> {"access","refresh","user_info"}
    POST auth/token/refresh/ ({"refresh"}) -> {"access","refresh"};  POST auth/token/verify/ ({"token"}) -> 200 or 401
    GET editors/HVSinger/latest/linux/ (Bearer) -> {"download_url", "editor": {"version": "1.12.3"}}
    GET editors/HVSinger/1.12.3/download/ (Bearer) -> the installer's address (its sha256 in the query)
    GET voicefiles/NAME/VERSION/download, voicelibraries/... (Bearer) -> a signed file address
    GET news/ (Basic) -> the news array, unsigned
    GET speakers/HVSinger/ (Bearer) -> the voice catalogue SPEAKERS, signed
    Signed replies carry "HV-Auth: " Base64(HMAC-SHA-256(key + challenge, body)) with the first key.
    scenario.json maps a route name (token, refresh, verify, latest, editor, voicefiles, voicelibraries,
    news, speakers) to {"mode": ..., "body": ..., "key": K}; modes: status (with "status"), badsig, nosig,
    otherchallenge, garbledsig (not Base64), altered (a byte changed after signing),
    truncated, silent, slow, deep, big, chunked, body (the given body text, signed).
    """

    def api(self, method):
        api = self.server.api
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        api.log({"line": self.requestline, "method": method, "path": self.path, "headers": self.raw_header_lines,
                 "body": body.decode("utf-8", "replace")})
        path = url.path[len("/api/v1/"):]
        origin = "https://127.0.0.1:%d" % self.server.server_address[1]
        challenge = None
        auth = self.headers.get("HV-Auth")
        if auth:
            try:
                challenge = base64.b64decode(auth, validate=True)
            except ValueError:
                challenge = None
        basic = "Basic " + base64.b64encode(api.credential.encode()).decode()
        bearer = self.headers.get("Authorization", "") == "Bearer %s" % api.access and api.access is not None
        try:
            request = json.loads(body.decode("utf-8")) if body else {}
        except ValueError:
            request = {}

        if path == "auth/token/" and method == "POST":
            route = "token"
            if self.headers.get("Authorization") != basic or request.get("email") != api.email or \
                    request.get("password") != api.password:
                return self.api_reply(401, b'{"detail":"no"}', None, {})
            access, refresh = api.issue()
            reply = {"access": access, "refresh": refresh, "user_info": {"email": api.email}}
        elif path == "auth/token/refresh/" and method == "POST":
            route = "refresh"
            if self.headers.get("Authorization") != basic or api.refresh is None or \
                    request.get("refresh") != api.refresh:
                return self.api_reply(401, b'{"detail":"no"}', None, {})
            access, refresh = api.issue()
            reply = {"access": access, "refresh": refresh}
        elif path == "auth/token/verify/" and method == "POST":
            route = "verify"
            scenario = api.scenario(route)
            good = self.headers.get("Authorization") == basic and api.access is not None and \
                request.get("token") == api.access
            status = scenario.get("status", 200 if good else 401)
            return self.api_reply(status, b"{}", None, scenario)
        elif method == "GET" and path == "editors/HVSinger/latest/linux/":
            route = "latest"
            if not bearer:
                return self.api_reply(401, b'{"detail":"no"}', None, {})
            reply = {"download_url": origin + "/api/v1/editors/HVSinger/1.12.3/download/",
                     "editor": {"version": "1.12.3"}}
        elif method == "GET" and path == "editors/HVSinger/1.12.3/download/":
            route = "editor"
            if not bearer:
                return self.api_reply(401, b'{"detail":"no"}', None, {})
            size = 200000
            digest = hashlib.sha256(body_of(size)).hexdigest()
            reply = "%s/files/Voxtrel-1.12.3.run?size=%d&sha256=%s" % (origin, size, digest)
        elif method == "GET" and (path.startswith("voicefiles/") or path.startswith("voicelibraries/")):
            route = path.split("/")[0]
            parts = path.split("/")
            if not bearer:
                return self.api_reply(401, b'{"detail":"no"}', None, {})
            if len(parts) != 4 or parts[3] != "download":
                return self.api_reply(404, b"{}", None, {})
            reply = "%s/files/%s?size=1000&signature=s%d" % (origin, parts[1], api.issued)
        elif method == "GET" and path == "speakers/HVSinger/":
            route = "speakers"
            if not bearer:
                return self.api_reply(401, b'{"detail":"no"}', None, {})
            reply = SPEAKERS
        elif method == "GET" and path == "news/":
            route = "news"
            if self.headers.get("Authorization") != basic:
                return self.api_reply(401, b"[]", None, {})
            scenario = api.scenario(route)
            return self.api_reply(200, json.dumps(NEWS).encode(), None, scenario)
        else:
            return self.api_reply(404, b"{}", None, {})

        scenario = api.scenario(route)
        data = reply.encode() if isinstance(reply, str) else json.dumps(reply).encode()
        return self.api_reply(200, data, challenge, scenario)

    def api_reply(self, status, data, challenge, scenario):
        api = self.server.api
        mode = scenario.get("mode", "")
        if mode == "status":
            status = scenario.get("status", 500)
        elif mode == "body":
            data = scenario.get("body", "").encode()
        elif mode == "deep":
            data = b"[" * 100000 + b"]" * 100000
        elif mode == "big":
            data = b"[" + b",".join([b"0"] * (5 << 19)) + b"]"
        headers = [("Content-Type", "application/json")]
        if challenge is not None and mode != "nosig":
            key = api.keys[int(scenario.get("key", 0))]
            if mode == "badsig":
                key = os.urandom(32)
            if mode == "otherchallenge":
                challenge = os.urandom(32)
            signature = base64.b64encode(hmac.new(key + challenge, data, hashlib.sha256).digest()).decode()
            if mode == "garbledsig":
                signature = "!" + signature[1:]
            if mode == "altered":
                data = data[:-1] + (b"]" if data[-1:] != b"]" else b"}")
            headers.append(("hv-auth", signature))
        if mode == "silent":
            time.sleep(float(scenario.get("seconds", 60)))
            return
        lines = ["HTTP/1.1 %d Status" % status, "Connection: close"]
        lines += ["%s: %s" % header for header in headers]
        if mode == "chunked":
            lines.append("Transfer-Encoding: chunked")
        else:
            lines.append("Content-Length: %d" % len(data))
        self.wfile.write(("\r\n".join(lines) + "\r\n\r\n").encode())
        if mode == "chunked":
            for start in range(0, len(data), 7):
                piece = data[start:start + 7]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        elif mode == "truncated":
            self.wfile.write(data[:len(data) // 2])
        elif mode == "slow":
            for i in range(len(data)):
                self.wfile.write(data[i:i + 1])
                self.wfile.flush()
                time.sleep(float(scenario.get("delay", 0.5)))
        else:
            self.wfile.write(data)
        self.wfile.flush()
        self.close_connection = True


class LineRecorder:
    def __init__(self, stream):
        self.stream = stream
        self.lines = []

    def readline(self, *args):
        line = self.stream.readline(*args)
        self.lines.append(line)
        return line

    def __getattr__(self, name):
        return getattr(self.stream, name)



class Handler(http.server.BaseHTTPRequestHandler, ApiHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def parse_request(self):
        # The header lines as they came, for the request log.
        recorder = LineRecorder(self.rfile)
        self.rfile = recorder
        try:
            return super().parse_request()
        finally:
            self.rfile = recorder.stream
            self.raw_header_lines = [line.decode("latin-1").rstrip("\r\n") for line in recorder.lines
                                     if line.strip()]

    def do_POST(self):
        if self.path.startswith("/api/v1/") and self.server.api is not None:
            try:
                self.api("POST")
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass
        else:
            self.ingest_post()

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
        if self.path.startswith("/api/v1/") and self.server.api is not None:
            try:
                self.api("GET")
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass
            return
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

    def ingest_post(self):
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
    server.api = Api(*sys.argv[3:7]) if len(sys.argv) >= 7 else None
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
    keys = ",".join(key.hex() for key in server.api.keys) if server.api is not None else "-"
    print("PORT %d SILENT %d KEYS %s" % (server.server_address[1], listener.getsockname()[1], keys), flush=True)
    # Ends with the test process that started it, also when that one is killed.
    threading.Thread(target=server.serve_forever, daemon=True).start()
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)


if __name__ == "__main__":
    main()
