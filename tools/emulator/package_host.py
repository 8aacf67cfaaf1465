"""Package host: serves the files of a folder at /files/<name> with byte
ranges, the way a cloud drive's download server does, plus fault switches
for the downloader's tests and benchmark.

Settings:
  "root":   folder of the files, relative to the configuration's folder
  "rate":   bytes per second per connection, 0 = unlimited (a token bucket
            that starts empty, so no answer gets a burst)
  "faults": default switches, as in the query below ({"fault": "drop"})
  "file_faults": switches for single files, {"Annie3.zip": {"fault": "drop"}}

Query switches on any /files/ address (they override "faults"):
  fault=ignore_range  every GET is answered 200 with the whole file
  fault=no_length     no Content-Length; the body ends when the connection closes
  fault=chunked       Transfer-Encoding: chunked instead of Content-Length
  fault=not_found     404 for everything
  fault=drop          a ranged answer stops halfway and the connection is cut
  fault=short         a ranged answer, correctly framed, 1000 bytes short
  fault=long          a ranged answer, correctly framed, 1000 bytes long
  fault=wrong_range   206 with the bytes and Content-Range one byte further on
  fault=error_page    an error page exactly as long as the range asked for,
                      with status=N (default 503)
  fault=stall         the answer stops after `after` bytes of its body
                      (default 0) and the connection is held open, silent
  fault=stall_head    nothing is answered at all; the connection is held
                      open, silent
  fault=drip          after `after` bytes of its body (default 0) the answer
                      goes on one byte every `every` seconds (default 0.1)
  fault=drip_head     the answer's head comes one byte every `every` seconds
  at=N                only the ranged answer whose first byte is N
  at=none             only answers to requests without a Range (the probe)
  times=N             only the first N requests the fault would hit, counted
                      per address (path and query); later ones are answered
                      correctly
  hold=S              how long a stall lasts at most, in seconds (default
                      600); it ends early when the client goes away
  rate=N              as the setting, for this request's connection

Every request is logged as it arrives, with its Range header, the status
and length of the answer and the connection's number.
"""
import itertools
import os
import select
import socket
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler

_connections = itertools.count(1)


class TokenBucket:
    """Per connection. It starts empty, so no answer begins with a burst, and
    holds at most 40 ms worth, enough that a late wake-up of the server costs
    no bandwidth; over any span the connection gets at most rate x span plus
    that much."""

    def __init__(self, rate):
        self.rate = float(rate)
        self.piece = max(1024, min(65536, int(rate) // 100))
        self.capacity = max(self.piece, self.rate * 0.04)
        self.tokens = 0.0
        self.last = time.monotonic()

    def take(self, count):
        while True:
            now = time.monotonic()
            self.tokens = min(self.capacity, self.tokens + (now - self.last) * self.rate)
            self.last = now
            if self.tokens >= count:
                self.tokens -= count
                return
            time.sleep((count - self.tokens) / self.rate)


def _parse_range(header, size):
    """(first, last) of "bytes=a-b" / "bytes=a-" / "bytes=-n", or None."""
    if not header or not header.startswith("bytes=") or "," in header:
        return None
    bounds = header[6:].strip()
    first, _, last = bounds.partition("-")
    try:
        if first == "":
            n = int(last)
            return (max(0, size - n), size - 1) if n > 0 else None
        a = int(first)
        b = int(last) if last else size - 1
    except ValueError:
        return None
    if a > b or a >= size:
        return None
    return a, min(b, size - 1)


def hold_silent(connection, seconds):
    """Holds a connection open without a byte until `seconds` pass or the
    client closes it, whichever comes first."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            ready, _, _ = select.select([connection], [], [], 0.2)
            if ready and not connection.recv(65536, socket.MSG_PEEK):
                return
        except OSError:
            return


def make_handler(config, log):
    base = config.get("_base", ".")
    root = os.path.join(base, config.get("root", "files"))
    default_rate = int(config.get("rate", 0))
    default_faults = dict(config.get("faults", {}))
    file_faults = dict(config.get("file_faults", {}))
    hits = {}  # address -> how many requests a counted fault has hit
    hits_lock = threading.Lock()

    def counted(address, limit):
        """Whether this request is among the first `limit` the fault hits."""
        if limit is None:
            return True
        with hits_lock:
            hits[address] = hits.get(address, 0) + 1
            return hits[address] <= int(limit)

    class PackageHost(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def setup(self):
            super().setup()
            self.number = next(_connections)
            self.bucket = None

        def do_HEAD(self):
            self.answer(head_only=True)

        def do_GET(self):
            self.answer(head_only=False)

        # -- request handling -------------------------------------------------

        def answer(self, head_only):
            url = urllib.parse.urlsplit(self.path)
            name = urllib.parse.unquote(url.path[len("/files/"):]) if url.path.startswith("/files/") else ""
            query = dict(default_faults)
            query.update(file_faults.get(name, {}))
            query.update({k: v[-1] for k, v in urllib.parse.parse_qs(url.query).items()})
            fault = query.get("fault", "")
            rate = int(query.get("rate", default_rate) or 0)
            if rate and self.bucket is None:
                self.bucket = TokenBucket(rate)
            asked = self.headers.get("Range")
            entry = {"method": self.command, "path": self.path, "range": asked,
                     "conn": self.number}

            path = os.path.join(root, name)
            if (fault == "not_found" or not name or "/" in name or name.startswith(".")
                    or not os.path.isfile(path)):
                body = b"<html><body>404 Not Found</body></html>"
                self.send_response(404)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if not head_only:
                    self.wfile.write(body)
                log(**entry, status=404, length=len(body))
                return

            size = os.path.getsize(path)
            rng = None if fault == "ignore_range" else _parse_range(asked, size)
            at = query.get("at")
            if fault in ("stall", "stall_head", "drip_head"):
                hit = (at is None or (at == "none" and asked is None)
                       or (rng is not None and at != "none" and int(at) == rng[0]))
            else:
                hit = rng is not None and (at is None or (at != "none" and int(at) == rng[0]))
            hit = hit and counted(self.path, query.get("times"))
            hold = float(query.get("hold", 600))
            every = float(query.get("every", 0.1))
            if hit and fault == "drip_head":
                log(**entry, status=None, length=None, fault="drip_head")
                head = b"HTTP/1.1 206 Partial Content\r\nContent-Type: application/octet-stream\r\n" * 100
                try:
                    for i in range(len(head)):
                        self.connection.sendall(head[i:i + 1])
                        time.sleep(every)
                except OSError:
                    pass
                self.close_connection = True
                return
            if hit and fault == "stall_head":
                log(**entry, status=None, length=None, fault="stall_head")
                hold_silent(self.connection, hold)
                self.close_connection = True
                return
            status, first, count = 200, 0, size
            content_range = None
            if rng:
                status, first, count = 206, rng[0], rng[1] - rng[0] + 1
                content_range = "bytes %d-%d/%d" % (rng[0], rng[1], size)
            elif asked and fault != "ignore_range" and asked.startswith("bytes="):
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Content-Length", "0")
                self.end_headers()
                log(**entry, status=416, length=0)
                return

            length = count  # what the head announces
            cut = None      # bytes sent before the connection is dropped
            filler = None
            if hit and fault == "short":
                count = length = max(0, count - 1000)
            elif hit and fault == "long":
                length = count + 1000
            elif hit and fault == "wrong_range":
                content_range = "bytes %d-%d/%d" % (rng[0] + 1, rng[1] + 1, size)
                first += 1
            elif hit and fault == "drop":
                cut = count // 2
            elif hit and fault in ("stall", "drip"):
                cut = min(count, int(query.get("after", 0)))
            elif hit and fault == "error_page":
                status = int(query.get("status", 503))
                content_range = None
                filler = (b"<html><body>Service unavailable</body></html>" * (count // 40 + 1))[:count]

            log(**entry, status=status, length=None if fault in ("chunked", "no_length") else length,
                **({"fault": fault} if hit else {}))
            self.send_response(status)
            self.send_header("Content-Type", "text/html" if filler else "application/octet-stream")
            self.send_header("Accept-Ranges", "bytes")
            if content_range:
                self.send_header("Content-Range", content_range)
            if fault == "chunked":
                self.send_header("Transfer-Encoding", "chunked")
            elif fault == "no_length":
                self.send_header("Connection", "close")
                self.close_connection = True
            else:
                self.send_header("Content-Length", str(length))
            self.end_headers()
            if not head_only:
                try:
                    self.send_body(path, first, length, cut, filler, chunked=fault == "chunked",
                                   stall=hold if hit and fault == "stall" else None,
                                   drip=every if hit and fault == "drip" else None)
                except (BrokenPipeError, ConnectionResetError):
                    self.close_connection = True

        def send_body(self, path, first, length, cut, filler, chunked, stall=None, drip=None):
            limit = length if cut is None else cut
            sent = 0
            if filler is not None:
                self.wfile.write(filler[:limit])
                return
            with open(path, "rb") as f:
                fast = self.bucket is None and not chunked
                while sent < limit:
                    want = min(limit - sent, self.bucket.piece if self.bucket else 1 << 20)
                    if self.bucket:
                        self.bucket.take(want)
                    if fast:
                        n = os.sendfile(self.connection.fileno(), f.fileno(), first + sent, want)
                        if n == 0:
                            break  # past the end of the file: pad below
                    else:
                        f.seek(first + sent)
                        data = f.read(want)
                        if not data:
                            break
                        n = len(data)
                        if chunked:
                            self.wfile.write(b"%x\r\n%s\r\n" % (n, data))
                        else:
                            self.wfile.write(data)
                    sent += n
                if sent < limit:  # a long answer runs past the file's end
                    pad = b"\0" * (limit - sent)
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(pad), pad) if chunked else pad)
                    sent = limit
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
            if cut is not None and drip is not None:
                self.wfile.flush()
                with open(path, "rb") as f:
                    f.seek(first + sent)
                    for _ in range(length - sent):
                        self.connection.sendall(f.read(1) or b"\0")
                        time.sleep(drip)
                return
            if cut is not None and stall is not None:
                self.wfile.flush()
                hold_silent(self.connection, stall)
                self.close_connection = True
            elif cut is not None:
                self.close_connection = True
                try:
                    self.connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    return PackageHost
