#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 the way the program needs it served.

    web/serve.py [PAGE_DIR] [--port N] [--host ADDR] [--log]

PAGE_DIR defaults to build-web/www. Port 0 picks a free port. The first line on stdout is
"serving PAGE_DIR at URL", written once the socket listens, so a script can wait for it and read
the port. --log writes a line per response to stdout: "sent STATUS PATH BYTES [gzip]", BYTES the
body as it went over the wire.

Every response carries the cross-origin isolation headers (without them the browser gives the
page no SharedArrayBuffer and the program's threads cannot start), an ETag of the content and
"Cache-Control: no-cache", so the browser may keep a copy but asks before using it: a page
reload, and the service worker's install right after the first load, cost a 304 each instead of
the bytes again. Bodies are gzip-compressed when the browser accepts it (kept in memory per file
version), except for formats that are compressed already.
"""

import gzip
import hashlib
import http.server
import os
import signal
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".svg": "image/svg+xml",
    ".ogg": "audio/ogg",
    ".wav": "audio/wav",
    ".mid": "audio/midi",
    ".txt": "text/plain; charset=utf-8",
}
log_lock = threading.Lock()
# Formats whose bytes gzip cannot shrink by much.
PACKED = {".png", ".jpg", ".ogg", ".gz"}


class Body:
    """One version of a file: its bytes, their tag, and the gzip form once asked for."""

    def __init__(self, raw):
        self.raw = raw
        self.etag = '"%s"' % hashlib.sha1(raw).hexdigest()
        self._gzip = None
        self._lock = threading.Lock()

    def gzipped(self):
        with self._lock:
            if self._gzip is None:
                self._gzip = gzip.compress(self.raw, compresslevel=9, mtime=0)
            return self._gzip


class Files:
    """The page folder's files, read once per version (size and modification time)."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self._bodies = {}
        self._lock = threading.Lock()

    def resolve(self, url_path):
        path = url_path.split("?", 1)[0].split("#", 1)[0]
        parts = [p for p in path.split("/") if p not in ("", ".")]
        if ".." in parts:
            return None
        full = os.path.join(self.root, *parts)
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        if not os.path.realpath(full).startswith(self.root + os.sep):
            return None
        return full if os.path.isfile(full) else None

    def body(self, full):
        st = os.stat(full)
        key = (full, st.st_size, st.st_mtime_ns)
        with self._lock:
            found = self._bodies.get(key)
        if found:
            return found
        with open(full, "rb") as f:
            made = Body(f.read())
        with self._lock:
            self._bodies = {k: v for k, v in self._bodies.items() if k[0] != full}
            self._bodies[key] = made
        return made


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    files = None
    log_requests = False

    def do_GET(self):
        self.respond(send_body=True)

    def do_HEAD(self):
        self.respond(send_body=False)

    def respond(self, send_body):
        full = self.files.resolve(self.path)
        if full is None:
            self.send_plain(404, "not found: %s\n" % self.path, send_body)
            return
        try:
            body = self.files.body(full)
        except OSError as e:
            self.send_plain(500, "cannot read %s: %s\n" % (self.path, e.strerror), send_body)
            return
        ext = os.path.splitext(full)[1].lower()
        if body.etag in self.headers.get("If-None-Match", ""):
            self.send_response(304)
            self.send_common(body.etag)
            self.send_header("Content-Length", "0")
            self.end_headers()
            self.log_sent(304, 0, False)
            return
        data = body.raw
        encoded = ext not in PACKED and "gzip" in self.headers.get("Accept-Encoding", "")
        if encoded:
            data = body.gzipped()
        self.send_response(200)
        self.send_common(body.etag)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        if encoded:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if send_body:
            self.wfile.write(data)
        self.log_sent(200, len(data) if send_body else 0, encoded)

    def send_common(self, etag):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", etag)

    def send_plain(self, code, text, send_body):
        data = text.encode()
        self.send_response(code)
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if send_body:
            self.wfile.write(data)
        self.log_sent(code, len(data) if send_body else 0, False)

    def log_sent(self, code, size, encoded):
        if self.log_requests:
            line = "sent %d %s %d%s\n" % (code, self.path, size, " gzip" if encoded else "")
            with log_lock:
                sys.stdout.write(line)
                sys.stdout.flush()

    def log_message(self, format, *args):
        pass


def main(argv):
    root, host, port, log = "build-web/www", "127.0.0.1", 8080, False
    i = 0
    while i < len(argv):
        a = argv[i]
        if a in ("--port", "--host") and i + 1 < len(argv):
            if a == "--port":
                if not argv[i + 1].isdigit() or int(argv[i + 1]) > 65535:
                    sys.exit("serve: --port needs a number from 0 to 65535")
                port = int(argv[i + 1])
            else:
                host = argv[i + 1]
            i += 2
            continue
        if a == "--log":
            log = True
        elif a in ("-h", "--help"):
            print(__doc__.strip())
            return
        elif a.startswith("-"):
            sys.exit("serve: unknown option %s (try --help)" % a)
        else:
            root = a
        i += 1
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit("serve: %s has no index.html (build it with scripts/web.sh --build-only)" % root)
    Handler.files = Files(root)
    Handler.log_requests = log
    try:
        server = http.server.ThreadingHTTPServer((host, port), Handler)
    except OSError as e:
        sys.exit("serve: cannot listen on %s:%d: %s" % (host, port, e.strerror))
    server.daemon_threads = True
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    print("serving %s at http://%s:%d/" % (root, host, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()


if __name__ == "__main__":
    main(sys.argv[1:])
