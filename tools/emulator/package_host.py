"""Package host: serves the files of a folder at /files/<name> with byte
ranges, the way a cloud drive's download server does, plus fault switches
for the downloader's tests and benchmark.

Settings:
  "root":   folder of the files, relative to the configuration's folder
  "rate":   bytes per second per connection, 0 = unlimited; each answer is
            paced from its first byte (byte k leaves no sooner than k/rate
            seconds after it), so no answer gets a burst
  "faults": default switches, as in the query below ({"fault": "drop"})
  "file_faults": switches for single files, {"Annie3.zip": {"fault": "drop"}}
  "log_sent": true logs each connection's bytes when it ends, and each
            answer's (below)

Query switches on any /files/ address (they override "faults"):
  fault=ignore_range  every GET is answered 200 with the whole file, without
                      Accept-Ranges (as Python's own http.server does)
  fault=no_ranges     the same, with "Accept-Ranges: none"
  total=star          Content-Range totals are "*"
  cut=N               any answer, whole or ranged, is cut after N bytes of its
                      body (with times=N, only the first N answers)
  slow=N              the Nth connection to this address (path and query, by
                      its first request) gets 1/50 of the rate (slow_share=D:
                      1/D)
  fault=no_length     no Content-Length; the body ends when the connection closes
  fault=chunked       Transfer-Encoding: chunked instead of Content-Length
  framing=chunked|none  the same two, beside another fault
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
  at=none             only answers to requests without a Range
  at=probe            only answers to ranges from byte 0 (the probe)
  over=N              only ranged answers whose range holds byte N, whatever
                      byte they start at (every try of a range, however much
                      of it earlier tries brought)
  cap=N               a ranged answer brings at most N bytes: a 206 of the
                      front of the range asked, correctly framed
  crawl=N             an answer whose range holds byte N goes on from byte N
                      at crawl_rate bytes a second (0: it falls silent there,
                      for `hold` seconds); with times=N, only the first N
                      such answers
  times=N             only the first N requests the fault would hit, counted
                      per address (path and query); later ones are answered
                      correctly
  hold=S              how long a stall lasts at most, in seconds (default
                      600); it ends early when the client goes away
  rate=N              as the setting, for this request's connection

Every request is logged as it arrives, with its Range header, the status
and length of the answer and the connection's number. With "log_sent",
when a connection ends, a line with method "SENT" and the path of its
first request gives the body bytes written to it ("bytes") and those that
reached the client ("delivered", from the bytes the client's TCP
acknowledged, less the heads): what the server's own socket still held
when the client went never left the machine. A line with method "BODY"
after each answer gives the body bytes written for it, with its path.
"""
import itertools
import os
import select
import socket
import struct
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler

_connections = itertools.count(1)


class Pacer:
    """Per answer: byte k leaves no sooner than k/rate seconds after the
    first, so nothing goes out in a burst; a late wake-up is made good."""

    def __init__(self, rate):
        self.rate = float(rate)
        self.largest = max(1024, min(65536, int(rate) // 100))
        self.start = None
        self.sent = 0

    @property
    def piece(self):
        # A piece leaves when its last byte is due, so a large first piece
        # would hold the answer's first byte back (10 ms at 768 KiB/s) where
        # a real paced server sends its first packet at once: pieces start at
        # 1 KiB and double up to 10 ms of the rate.
        return min(self.largest, max(1024, self.sent))

    def take(self, count):
        now = time.monotonic()
        if self.start is None:
            self.start = now
        due = self.start + (self.sent + count) / self.rate
        if due > now:
            time.sleep(due - now)
        self.sent += count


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
    opened = {}  # address -> connections whose first request named it
    log_sent = bool(config.get("log_sent", False))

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
            self.rate = None  # whether `slow` names it: fixed by its first request
            self.first_path = None
            self.heads = 0    # bytes of answer heads written
            self.written = 0  # bytes of answer bodies written

        def flush_headers(self):
            self.heads += sum(len(line) for line in getattr(self, "_headers_buffer", []))
            super().flush_headers()

        def finish(self):
            if log_sent and self.first_path is not None:
                try:
                    info = self.connection.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 256)
                    acked = struct.unpack_from("Q", info, 120)[0]  # tcpi_bytes_acked
                except OSError:
                    acked = self.heads + self.written
                log(method="SENT", path=self.first_path, conn=self.number, bytes=self.written,
                    delivered=max(0, min(self.written, acked - self.heads)))
            super().finish()

        def connection_rate(self, query):
            """The rate of this request: its address's, or a share of it on
            the connection that `slow` names (counted by its first request).
            A kept-alive connection takes each request's own rate, so that
            a client that reuses connections gets no other file's rate."""
            if self.rate is None:
                with hits_lock:
                    opened[self.path] = opened.get(self.path, 0) + 1
                    nth = opened[self.path]
                self.rate = "slow" in query and int(query["slow"]) == nth
            rate = int(query.get("rate", default_rate) or 0)
            if rate and self.rate is True:
                rate = max(1, rate // int(query.get("slow_share", 50)))
            return rate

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
            if self.first_path is None:
                self.first_path = self.path
            fault = query.get("fault", "")
            framing = query.get("framing", {"chunked": "chunked", "no_length": "none"}.get(fault, ""))
            rate = self.connection_rate(query)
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
            whole_only = fault in ("ignore_range", "no_ranges")
            rng = None if whole_only else _parse_range(asked, size)
            at = query.get("at")
            probe = asked is not None and asked.strip().startswith("bytes=0-")
            at_matches = (at is None or (at == "none" and asked is None) or (at == "probe" and probe)
                          or (rng is not None and at not in ("none", "probe") and int(at) == rng[0]))
            if "over" in query:
                at_matches = at_matches and rng is not None and rng[0] <= int(query["over"]) <= rng[1]
            if rng is not None and "cap" in query:
                rng = (rng[0], min(rng[1], rng[0] + int(query["cap"]) - 1))
            if fault in ("stall", "stall_head", "drip_head"):
                hit = at_matches
            else:
                hit = rng is not None and at_matches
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
            total = "*" if query.get("total") == "star" else str(size)
            if rng:
                status, first, count = 206, rng[0], rng[1] - rng[0] + 1
                content_range = "bytes %d-%d/%s" % (rng[0], rng[1], total)
            elif asked and not whole_only and asked.startswith("bytes="):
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
                content_range = "bytes %d-%d/%s" % (rng[0] + 1, rng[1] + 1, total)
                first += 1
            elif hit and fault == "drop":
                cut = count // 2
            elif hit and fault in ("stall", "drip"):
                cut = min(count, int(query.get("after", 0)))
            elif "cut" in query and at_matches and counted(self.path + "#cut", query.get("times")):
                cut = min(count, int(query["cut"]))
            elif hit and fault == "error_page":
                status = int(query.get("status", 503))
                content_range = None
                filler = (b"<html><body>Service unavailable</body></html>" * (count // 40 + 1))[:count]

            log(**entry, status=status, length=None if framing else length,
                **({"fault": fault} if hit else {}))
            self.send_response(status)
            self.send_header("Content-Type", "text/html" if filler else "application/octet-stream")
            if fault == "no_ranges":
                self.send_header("Accept-Ranges", "none")
            elif not whole_only:
                self.send_header("Accept-Ranges", "bytes")
            if content_range:
                self.send_header("Content-Range", content_range)
            if framing == "chunked":
                self.send_header("Transfer-Encoding", "chunked")
            elif framing == "none":
                self.send_header("Connection", "close")
                self.close_connection = True
            else:
                self.send_header("Content-Length", str(length))
            self.end_headers()
            if not head_only:
                self.sent = 0
                self.pacer = Pacer(rate) if rate else None
                try:
                    crawl = None
                    if ("crawl" in query and rng is not None and rng[0] <= int(query["crawl"]) <= rng[1]
                            and counted(self.path + "#crawl", query.get("times"))):
                        crawl = (int(query["crawl"]), float(query.get("crawl_rate", 0)), hold)
                    self.send_body(path, first, length, cut, filler, chunked=framing == "chunked",
                                   stall=hold if hit and fault == "stall" else None,
                                   drip=every if hit and fault == "drip" else None, crawl=crawl)
                except (BrokenPipeError, ConnectionResetError):
                    self.close_connection = True
                self.written += self.sent
                if log_sent:
                    log(method="BODY", path=self.path, conn=self.number, bytes=self.sent)

        def send_body(self, path, first, length, cut, filler, chunked, stall=None, drip=None,
                      crawl=None):
            limit = length if cut is None else cut
            sent = 0
            if filler is not None:
                self.wfile.write(filler[:limit])
                self.sent = limit
                return
            with open(path, "rb") as f:
                fast = self.pacer is None and not chunked
                while sent < limit:
                    if crawl is not None and first + sent >= crawl[0]:
                        if crawl[1] <= 0:
                            self.wfile.flush()
                            hold_silent(self.connection, crawl[2])
                            self.close_connection = True
                            return
                        self.pacer, fast, crawl = Pacer(crawl[1]), False, None
                    want = min(limit - sent, self.pacer.piece if self.pacer else 1 << 20)
                    if crawl is not None:
                        want = min(want, crawl[0] - first - sent)
                    if self.pacer:
                        self.pacer.take(want)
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
                    self.sent = sent
                if sent < limit:  # a long answer runs past the file's end
                    pad = b"\0" * (limit - sent)
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(pad), pad) if chunked else pad)
                    sent = limit
                    self.sent = sent
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
            if cut is not None and drip is not None:
                self.wfile.flush()
                with open(path, "rb") as f:
                    f.seek(first + sent)
                    for _ in range(length - sent):
                        self.connection.sendall(f.read(1) or b"\0")
                        self.sent += 1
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
