#!/usr/bin/python3
"""Serves the built site to a browser on this machine or on a phone in the same network.

    serve.py SITE_FOLDER [--port N] [--host ADDR] [--https --cert-dir DIR]

Only files inside SITE_FOLDER are served (GET and HEAD), with their proper types
(application/wasm among them, which the browser's streaming compile requires), gzip-compressed when
the browser accepts it, and revalidated by their ETag so a service worker's fetch costs no second
download. `--https` serves over TLS with a self-signed certificate made with openssl (kept in
DIR and made anew when the addresses it names change): a phone needs a secure context for the
service worker and the locks. Prints the addresses to open, then serves until interrupted.
"""
import argparse
import gzip
import hashlib
import http.server
import ipaddress
import os
import socket
import ssl
import subprocess
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".css": "text/css; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
    ".ttf": "font/ttf",
}
ALREADY_COMPRESSED = {".png", ".ico"}
MIN_GZIP_SIZE = 256


class Site:
    """The files of the site folder, their compressed forms made once per version of a file."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self._files = {}   # path: its version, bytes, tag and compressed bytes
        self._lock = threading.Lock()

    def resolve(self, url_path):
        """The file a request path names, or None when it names nothing inside the site."""
        path = urllib.parse.unquote(url_path.split("?", 1)[0].split("#", 1)[0])
        if "\0" in path or not path.startswith("/"):
            return None
        parts = [p for p in path.split("/") if p not in ("", ".")]
        if any(p == ".." or p.startswith(".") for p in parts):
            return None
        full = os.path.realpath(os.path.join(self.root, *parts))
        if full != self.root and not full.startswith(self.root + os.sep):
            return None
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        return full if os.path.isfile(full) else None

    def body(self, full, gzip_ok):
        """(bytes, etag, compressed) of a file as it is now; read and compressed once a version."""
        st = os.stat(full)
        version = (st.st_mtime_ns, st.st_size, st.st_ino)
        with self._lock:
            cached = self._files.get(full)
        if cached is None or cached["version"] != version:
            with open(full, "rb") as f:
                raw = f.read()
            ext = os.path.splitext(full)[1]
            cached = {"version": version, "raw": raw, "tag": hashlib.sha256(raw).hexdigest()[:32], "gz": None}
            if ext not in ALREADY_COMPRESSED and len(raw) >= MIN_GZIP_SIZE:
                cached["gz"] = gzip.compress(raw, compresslevel=9, mtime=0)
            with self._lock:
                self._files[full] = cached
        if gzip_ok and cached["gz"] is not None:
            return cached["gz"], '"%s-gz"' % cached["tag"], True
        return cached["raw"], '"%s"' % cached["tag"], False


CERTIFICATE_PATH = "/certificate.crt"   # with --https: the certificate, for a phone to install


def make_handler(site, certificate_file=None):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "trail-arena-serve"
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            self.respond(send_body=True)

        def do_HEAD(self):
            self.respond(send_body=False)

        def respond(self, send_body):
            if certificate_file and self.path.split("?", 1)[0] == CERTIFICATE_PATH:
                with open(certificate_file, "rb") as f:
                    data = f.read()
                self.send_response(200)
                self.send_header("Content-Type", "application/x-x509-ca-cert")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                if send_body:
                    self.wfile.write(data)
                return
            full = site.resolve(self.path)
            if full is None:
                self.send_error(404, "Not found")
                return
            accepts = self.headers.get("Accept-Encoding", "")
            gzip_ok = any(part.split(";")[0].strip() == "gzip" for part in accepts.split(","))
            try:
                data, etag, compressed = site.body(full, gzip_ok)
            except OSError:
                self.send_error(404, "Not found")
                return
            ext = os.path.splitext(full)[1]
            if self.headers.get("If-None-Match") == etag:
                self.send_response(304)
                self.send_header("ETag", etag)
                self.send_header("Cache-Control", "no-cache")
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
            self.send_header("Content-Length", str(len(data)))
            if compressed:
                self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("ETag", etag)
            # Always revalidated: a new build shows at the next load, and an unchanged file costs a 304.
            self.send_header("Cache-Control", "no-cache")
            self.send_header("X-Content-Type-Options", "nosniff")
            self.end_headers()
            if send_body:
                self.wfile.write(data)

        def log_message(self, fmt, *args):
            sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    return Handler


def local_addresses():
    """This machine's addresses another device may reach it by, best guess first."""
    found = []
    try:
        # No packet is sent: connecting a UDP socket only picks the outgoing interface.
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("10.255.255.255", 1))
            found.append(s.getsockname()[0])
    except OSError:
        pass
    try:
        for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET):
            found.append(info[4][0])
    except OSError:
        pass
    out = []
    for a in found:
        if a not in out and not ipaddress.ip_address(a).is_loopback:
            out.append(a)
    return out


def certificate(cert_dir, names):
    """Paths of a self-signed certificate and its key for these addresses, made when missing."""
    os.makedirs(cert_dir, mode=0o700, exist_ok=True)
    cert, key, stamp = (os.path.join(cert_dir, n) for n in ("cert.pem", "key.pem", "names.txt"))
    wanted = ",".join(["DNS:localhost", "IP:127.0.0.1"] +
                      ["IP:" + n if _is_ip(n) else "DNS:" + n for n in names])
    current = open(stamp).read() if os.path.exists(stamp) else None
    if current != wanted or not (os.path.exists(cert) and os.path.exists(key)):
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "825",
                        "-subj", "/CN=Trail Arena (this computer)", "-addext", "subjectAltName=" + wanted,
                        # Its own authority, so a phone can be told to trust it (what a service
                        # worker needs: a warning clicked away is not enough for one).
                        "-addext", "basicConstraints=critical,CA:TRUE",
                        "-keyout", key, "-out", cert], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        os.chmod(key, 0o600)
        with open(stamp, "w") as f:
            f.write(wanted)
    return cert, key


def _is_ip(text):
    try:
        ipaddress.ip_address(text)
        return True
    except ValueError:
        return False


def main():
    parser = argparse.ArgumentParser(description="Serve the built site.")
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=8080, help="port to listen on (0: any free one)")
    parser.add_argument("--host", default="127.0.0.1",
                        help="address to listen on; 0.0.0.0 lets a phone in the same network connect")
    parser.add_argument("--https", action="store_true", help="serve over TLS with a self-signed certificate")
    parser.add_argument("--cert-dir", help="where --https keeps its certificate")
    args = parser.parse_args()
    if not (0 <= args.port <= 65535):
        parser.error("--port needs a number from 0 to 65535")
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.exit("no site in %s (build it first: scripts/web build)" % args.site)
    if args.https and not args.cert_dir:
        parser.error("--https needs --cert-dir")

    site = Site(args.site)
    everywhere = args.host in ("0.0.0.0", "::")
    hosts = (["127.0.0.1"] + local_addresses()) if everywhere else [args.host]
    cert = key = None
    if args.https:
        cert, key = certificate(args.cert_dir, [h for h in hosts if h != "127.0.0.1"])
    family = socket.AF_INET6 if ":" in args.host else socket.AF_INET
    http.server.ThreadingHTTPServer.address_family = family
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), make_handler(site, cert))
    except OSError as e:
        sys.exit("cannot listen on %s port %d: %s" % (args.host, args.port, e.strerror))
    server.daemon_threads = True
    port = server.server_address[1]
    scheme = "http"
    if args.https:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        # The handshake happens in the request's thread, so a client that stalls it holds up no other.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
        scheme = "https"
    for h in hosts:
        shown = "[%s]" % h if ":" in h else h
        print("serving %s at %s://%s:%d/" % (args.site, scheme, shown, port), flush=True)
    if args.https:
        print("the certificate, to trust on a phone for offline play: %s (also at %s)" % (cert, CERTIFICATE_PATH),
              flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
