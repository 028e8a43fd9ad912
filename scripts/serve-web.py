#!/usr/bin/env python3
"""Serves the web page's folder (scripts/build-web.sh) on 127.0.0.1, as a web server set up for it does:
.wasm as application/wasm, and a file's brotli (.br) or gzip (.gz) copy beside it to a browser that accepts
that encoding, with Content-Encoding and Vary: Accept-Encoding. Only files inside the folder are served; no
listings. Every answer asks the browser to check the file again (an ETag makes that cheap), so a new build
shows on the next load.
    scripts/serve-web.py [--port N] FOLDER      (port 0 takes a free one; the address is printed)"""

import argparse
import email.utils
import http.server
import os
import shutil
import sys
import urllib.parse

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}
# The encodings of the compressed copies, by the server's preference where the browser takes both alike.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The weight the browser gives each encoding of the Accept-Encoding `header`; '*' stands for the rest."""
    weights = {}
    for item in (header or "").split(","):
        name, *parameters = [part.strip() for part in item.split(";")]
        if not name:
            continue
        weight = 1.0
        for parameter in parameters:
            key, _, value = parameter.partition("=")
            if key.strip().lower() == "q":
                try:
                    weight = float(value)
                except ValueError:
                    weight = 0.0
        weights[name.lower()] = weight
    return weights


def choose_encoding(header, available):
    """The encoding of `available` (names, in the server's order) that the header accepts with the highest
    weight, or None for the file as it is."""
    weights = accepted_encodings(header)
    best, best_weight = None, 0.0
    for name in available:
        weight = weights.get(name, weights.get("*", 0.0))
        if weight > best_weight:
            best, best_weight = name, weight
    return best


class SiteHandler(http.server.BaseHTTPRequestHandler):
    server_version = "vedurazaravaza-serve"
    protocol_version = "HTTP/1.1"
    root = None  # the site's folder, resolved

    def do_GET(self):
        self._answer(send_body=True)

    def do_HEAD(self):
        self._answer(send_body=False)

    def _answer(self, send_body):
        file = self._file()
        if file is None:
            self._not_found(send_body)
            return
        available = [(name, file + suffix) for name, suffix in ENCODINGS if self._inside(file + suffix)]
        encoding = choose_encoding(self.headers.get("Accept-Encoding"), [name for name, _ in available])
        sent = dict(available).get(encoding, file)
        status = os.stat(sent)
        tag = f'"{status.st_size:x}-{status.st_mtime_ns:x}{"-" + encoding if encoding else ""}"'
        headers = {"Content-Type": CONTENT_TYPES.get(os.path.splitext(file)[1].lower(), "application/octet-stream"),
                   "Cache-Control": "no-cache", "ETag": tag,
                   "Last-Modified": email.utils.formatdate(status.st_mtime, usegmt=True)}
        if available:
            headers["Vary"] = "Accept-Encoding"
        if encoding:
            headers["Content-Encoding"] = encoding
        if tag in [value.strip() for value in self.headers.get("If-None-Match", "").split(",")]:
            self._head(304, headers)
            return
        headers["Content-Length"] = str(status.st_size)
        self._head(200, headers)
        if send_body:
            with open(sent, "rb") as body:
                shutil.copyfileobj(body, self.wfile)

    def _file(self):
        """The file inside the site that the request names, or None."""
        path = urllib.parse.urlsplit(self.path).path
        if not path.startswith("/"):
            return None
        try:
            name = urllib.parse.unquote(path, errors="strict")
        except UnicodeDecodeError:
            return None
        parts = name.split("/")
        if "\0" in name or "\\" in name or ".." in parts:
            return None
        file = os.path.join(self.root, *[part for part in parts if part])
        if name.endswith("/"):
            file = os.path.join(file, "index.html")
        return file if self._inside(file) else None

    def _inside(self, file):
        # A link may not lead out of the site either.
        real = os.path.realpath(file)
        return os.path.commonpath([self.root, real]) == self.root and os.path.isfile(real)

    def _head(self, status, headers):
        self.send_response(status)
        for key, value in headers.items():
            self.send_header(key, value)
        self.end_headers()

    def _not_found(self, send_body):
        body = b"Not found\n"
        self._head(404, {"Content-Type": "text/plain; charset=utf-8", "Content-Length": str(len(body))})
        if send_body:
            self.wfile.write(body)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("folder")
    args = parser.parse_args(argv)
    if not os.path.isdir(args.folder):
        parser.error(f"no folder {args.folder}")
    SiteHandler.root = os.path.realpath(args.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), SiteHandler)
    server.daemon_threads = True
    print(f"Serving {SiteHandler.root}")
    print(f"Open http://127.0.0.1:{server.server_address[1]}/ in a browser.", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
