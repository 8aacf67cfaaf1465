"""The cloud-drive share service, as far as the program's resolver uses it.

A share is reached at /<id> on this service ("http://127.0.0.1:<port>/<id>"
is its share link). The conversation:

  GET /<id>                      sets a visitor cookie and redirects to the
                                 node address /<node>/lk/<id>.
  GET /<node>/lk/<id>            with a valid session for this share: the
                                 share page (UTF-8) with the name, size,
                                 email, time and nid fields; otherwise the
                                 page asking for the access code.
  POST /<node>/share/verifyPassword
                                 form shorturl, linkpassword; needs the
                                 visitor cookie (unless require_visit_cookie
                                 is false); answers the success marker and
                                 sets the session cookie, or an errmsg.
  POST /<node>/share/downloadfile/
                                 form shorturl, nid; needs the session
                                 cookie; answers {"downloadurl": ...} with
                                 JSON-escaped slashes, or an errmsg.

Messages are JSON with every non-ASCII character as a \\uXXXX escape.

Settings (all optional but "shares"):
  "port": 0, "node": "n1", "require_visit_cookie": true,
  "files_root": "."  (folder of the files, relative to the config file;
                      used only when no package host runs, see below),
  "fail": [...]      (fault switches for every share),
  "shares": [{"id": "c0abc", "code": "1234", "file": "skins/Ahri3.zip",
              "name": "Ahri3.zip", "size": "3.2M", "email": "...",
              "time": "2014-06-18 21:40", "nid": "...", "fail": [...],
              "delay": 0,   (seconds every visit of the share link
                             waits before it is answered)
              "drip": ""}]  (one of the resolver's five requests whose
                             whole answer comes one byte every 50 ms:
                             "visit", "redirect" (the first and second
                             visit of the share link), "unlock", "page",
                             "download")

Fault switches, one per way the resolver can fail:
  "no_redirect"     the share link answers 200 without a Location
  "no_lk"           the share link redirects to an address without "lk"
  "reject_code"     the unlock refuses even the right code
  "no_cookie"       the unlock succeeds but sets no cookie
  "no_nid"          the share page lacks the nid field
  "no_downloadurl"  the download answer carries only an errmsg
  "escape_all_slashes"  every "/" of the download address is escaped
                    (by default only those of the scheme and the one after
                    the host are, the rest is plain: valid JSON either way)

The download address points at the package host ("packages" service,
/files/<file>). Without one, this service serves /files/<file> itself
from files_root.

Probes for transport tests (not part of the real service):
  /_probe/echo        answers the request as text: "VERB PATH", the header
                      lines, an empty line, the body; lines end in CRLF
  /_probe/redirect?to=URL[&code=302]
  /_probe/cookie?set=LINE[&set=LINE...]   one Set-Cookie line per "set"
  /_probe/headers?bytes=N                 pads the header block to N bytes
  /_probe/big?bytes=N                     a body of N bytes
  /_probe/stall?seconds=S[&after=N]       answers nothing for S seconds (or
                      until the client goes away); with "after", sends the
                      head and N bytes of a longer body first
A request in absolute form (through a proxy) is routed by its path; the
echo shows the path as it arrived.
"""
import json
import os
import secrets
import threading
import time
from http.server import BaseHTTPRequestHandler
from urllib.parse import parse_qs, quote, unquote_to_bytes, urlsplit

from package_host import hold_silent

UNLOCKED = "操作成功"
MESSAGES = {
    "bad_code": "提取码错误",
    "refresh": "请刷新页面后重试",
    "no_share": "分享的文件不存在",
    "need_unlock": "请先输入提取码",
    "no_file": "文件不存在",
    "removed": "文件已被删除",
}
FAULTS = {"no_redirect", "no_lk", "reject_code", "no_cookie", "no_nid", "no_downloadurl",
          "escape_all_slashes"}


def escaped_json(obj):
    """JSON with \\u escapes for everything outside ASCII, as the service sends."""
    return json.dumps(obj, ensure_ascii=True, separators=(",", ":")).encode("ascii")


def switches(value):
    if not value:
        return set()
    names = {value} if isinstance(value, str) else set(value)
    unknown = names - FAULTS
    if unknown:
        raise ValueError("unknown fault switch: %s" % ", ".join(sorted(unknown)))
    return names


def form(body):
    """Form fields as raw bytes values (percent escapes decoded)."""
    fields = {}
    for pair in body.split(b"&"):
        if not pair:
            continue
        key, _, value = pair.partition(b"=")
        key = unquote_to_bytes(key.replace(b"+", b" ")).decode("latin-1")
        fields.setdefault(key, unquote_to_bytes(value.replace(b"+", b" ")))
    return fields


def make_handler(config, log):
    base = config.get("_base", ".")
    node = config.get("node", "n1")
    require_visit = config.get("require_visit_cookie", True)
    files_root = os.path.join(base, config.get("files_root", "."))
    global_fail = switches(config.get("fail"))
    shares = {}
    for s in config.get("shares", []):
        share = dict(s)
        share["fail"] = global_fail | switches(s.get("fail"))
        share.setdefault("name", os.path.basename(share.get("file", share["id"])))
        share.setdefault("email", "pim***@example.com")
        share.setdefault("time", "2014-06-18 21:40")
        share.setdefault("nid", "8%012d" % (len(shares) + 1))
        if "size" not in share:
            path = os.path.join(files_root, share.get("file", ""))
            size = os.path.getsize(path) if os.path.isfile(path) else 0
            share["size"] = "%.1fM" % (size / 1048576.0)
        shares[share["id"]] = share

    lock = threading.Lock()
    visitors = set()
    sessions = {}  # session token -> share id

    class Share(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        # -- plumbing -------------------------------------------------------
        def cookies(self):
            jar = {}
            for header in self.headers.get_all("Cookie") or []:
                for part in header.split(";"):
                    name, eq, value = part.strip().partition("=")
                    if eq and name not in jar:
                        jar[name] = value
            return jar

        def answer(self, code, body=b"", kind="text/html; charset=utf-8", headers=(),
                   drip=False):
            if drip:
                return self.drip(code, body, kind, headers)
            self.send_response(code)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def json_answer(self, obj, headers=(), drip=False):
            self.answer(200, escaped_json(obj), "application/json; charset=utf-8", headers, drip)

        def drip(self, code, body, kind, headers):
            """The answer's first 40 bytes one every 50 ms, then silence
            until the client gives up (at most a minute)."""
            lines = ["HTTP/1.1 %d Drip" % code, "Content-Type: " + kind,
                     "Content-Length: %d" % len(body)] + ["%s: %s" % h for h in headers]
            data = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body
            log(method="DRIP", path=self.path)
            try:
                for i in range(40):
                    self.connection.sendall(data[i:i + 1])
                    time.sleep(0.05)
                hold_silent(self.connection, 60)
            except OSError:
                pass
            self.close_connection = True

        def drips(self, share, step):
            return share is not None and share.get("drip") == step

        def base_url(self, port=None):
            return "http://127.0.0.1:%d" % (port or self.server.server_address[1])

        def handle_any(self, method):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            url = urlsplit(self.path)
            path = url.path
            log(method=method, path=self.path, headers=dict(self.headers),
                body=body.decode("latin-1"))
            try:
                self.route(method, path, parse_qs(url.query), body)
            except (BrokenPipeError, ConnectionResetError):
                pass

        def do_GET(self):
            self.handle_any("GET")

        def do_POST(self):
            self.handle_any("POST")

        def do_HEAD(self):
            self.handle_any("HEAD")

        # A verb goes out as the caller wrote it, lower case included.
        def do_post(self):
            self.handle_any("POST")

        # -- routing --------------------------------------------------------
        def route(self, method, path, query, body):
            if path.startswith("/_probe/"):
                return self.probe(method, path[len("/_probe/"):], query, body)
            if path == "/%s/share/verifyPassword" % node and method == "POST":
                return self.verify(form(body))
            if path == "/%s/share/downloadfile/" % node and method == "POST":
                return self.download(form(body))
            if path.startswith("/%s/lk/" % node):
                return self.node_page(path[len("/%s/lk/" % node):])
            if path.startswith("/files/"):
                return self.file(path[len("/files/"):])
            share = shares.get(path.lstrip("/"))
            if share is None or "/" in path.lstrip("/"):
                return self.answer(404, self.page("啊哦，你所访问的页面不存在了。"))
            return self.share_link(share)

        def page(self, text):
            return ("<html><head><meta charset=\"utf-8\"><title>网盘</title></head>"
                    "<body><div class=\"tip\">%s</div></body></html>" % text).encode("utf-8")

        def share_link(self, share):
            if share.get("delay"):
                time.sleep(float(share["delay"]))
            # An unlocked session's share link is the share page itself, as
            # the service answers it: no redirect to the node.
            with lock:
                unlocked = sessions.get(self.cookies().get("session")) == share["id"]
            if unlocked:
                return self.share_page(share)
            with lock:
                share["visits"] = share.get("visits", 0) + 1
                step = {1: "visit", 2: "redirect"}.get(share["visits"], "")
            visitor = secrets.token_hex(8)
            with lock:
                visitors.add(visitor)
            # A session cookie: a persistent one would outlive the test in
            # the client's cookie store.
            cookie = ("Set-Cookie", "visitor=%s; path=/" % visitor)
            if "no_redirect" in share["fail"]:
                return self.answer(200, self.page("分享链接已失效"), headers=[cookie])
            target = "%s/%s/lk/%s" % (self.base_url(), node, share["id"])
            if "no_lk" in share["fail"]:
                target = "%s/%s/error?code=404" % (self.base_url(), node)
            self.answer(302, self.page("Moved"), headers=[cookie, ("Location", target)],
                        drip=self.drips(share, step))

        def node_page(self, share_id):
            share = shares.get(share_id)
            if share is None:
                return self.answer(404, self.page("啊哦，你所访问的页面不存在了。"))
            with lock:
                valid = sessions.get(self.cookies().get("session")) == share["id"]
            if valid:
                return self.share_page(share)
            self.answer(200, self.page("请输入提取码：<form><input name=\"pwd\"></form>"))

        def share_page(self, share):
            nid = "" if "no_nid" in share["fail"] else "    nid : '%s',\n" % share["nid"]
            html = (
                "<html><head><meta charset=\"utf-8\"><title>%(name)s 免费高速下载</title></head>\n"
                "<body>\n<script type=\"text/javascript\">\nvar globallinkdata = {\n"
                "  data : {\n    name : '%(name)s',\n    size: '%(size)s',\n"
                "    email : '%(email)s',\n%(nid)s    shorturl : '%(id)s'\n  }\n};\n</script>\n"
                "<div class=\"share-info\"><span class=\"user\">%(email)s</span> "
                "分享于<span class=\"time\">%(time)s</span></div>\n</body></html>\n"
            ) % dict(share, nid=nid)
            # A fresh visit stamp; the visitor cookie is withdrawn.
            headers = [("Set-Cookie", "lastvisit=%d; path=/" % int(time.time())),
                       ("Set-Cookie", "visitor=deleted; expires=Thu, 01-Jan-1970 00:00:01 GMT; path=/")]
            self.answer(200, html.encode("utf-8"), headers=headers, drip=self.drips(share, "page"))

        def verify(self, fields):
            share = shares.get(fields.get("shorturl", b"").decode("latin-1"))
            with lock:
                known = self.cookies().get("visitor") in visitors
            if share is None:
                return self.json_answer({"errno": -1, "errmsg": MESSAGES["no_share"]})
            if require_visit and not known:
                return self.json_answer({"errno": -2, "errmsg": MESSAGES["refresh"]})
            if ("reject_code" in share["fail"]
                    or fields.get("linkpassword") != share["code"].encode("utf-8")):
                return self.json_answer({"errno": -9, "errmsg": MESSAGES["bad_code"]})
            token = secrets.token_hex(16)
            with lock:
                sessions[token] = share["id"]
            headers = []
            if "no_cookie" not in share["fail"]:
                headers.append(("Set-Cookie", "session=%s; path=/; HttpOnly" % token))
            self.json_answer({"errno": 0, "errmsg": UNLOCKED}, headers, self.drips(share, "unlock"))

        def download(self, fields):
            share = shares.get(fields.get("shorturl", b"").decode("latin-1"))
            with lock:
                session_share = sessions.get(self.cookies().get("session"))
            if share is None:
                return self.json_answer({"errno": -1, "errmsg": MESSAGES["no_share"]})
            if session_share != share["id"]:
                return self.json_answer({"errno": -3, "errmsg": MESSAGES["need_unlock"]})
            if fields.get("nid") != share["nid"].encode("utf-8"):
                return self.json_answer({"errno": -4, "errmsg": MESSAGES["no_file"]})
            if "no_downloadurl" in share["fail"]:
                return self.json_answer({"errno": -5, "errmsg": MESSAGES["removed"]})
            port = self.server.ports.get("packages") if hasattr(self.server, "ports") else None
            address = "%s/files/%s" % (self.base_url(port), quote(share.get("file", share["name"])))
            head, rest = address[len("http://"):].split("/", 1)
            rest = rest.replace("/", "\\/") if "escape_all_slashes" in share["fail"] else rest
            value = "http:\\/\\/" + head + "\\/" + rest
            body = b'{"errno":0,"downloadurl":"' + value.encode("ascii") + b'"}'
            self.answer(200, body, "application/json; charset=utf-8", drip=self.drips(share, "download"))

        def file(self, name):
            root = os.path.realpath(files_root)
            path = os.path.realpath(os.path.join(root, bytes(unquote_to_bytes(name)).decode("utf-8")))
            if not path.startswith(root + os.sep) or not os.path.isfile(path):
                return self.answer(404, self.page("no such file"))
            with open(path, "rb") as f:
                data = f.read()
            self.answer(200, data, "application/octet-stream")

        # -- probes ---------------------------------------------------------
        def probe(self, method, name, query, body):
            if name == "echo":
                head = "%s %s\r\n" % (self.command, self.path)
                head += "".join("%s: %s\r\n" % kv for kv in self.headers.items())
                return self.answer(200, head.encode("latin-1") + b"\r\n" + body, "text/plain")
            if name == "redirect":
                code = int(query.get("code", ["302"])[0])
                return self.answer(code, b"moved", headers=[("Location", query["to"][0])])
            if name == "cookie":
                return self.answer(200, b"ok", headers=[("Set-Cookie", v) for v in query.get("set", [])])
            if name == "headers":
                # Lines of at most 1000 bytes: some clients cut longer ones.
                size = int(query.get("bytes", ["6000"])[0])
                lines = [("X-Padding-%d" % i, "p" * min(1000, size - i * 1000))
                         for i in range((size + 999) // 1000)]
                return self.answer(200, b"padded", headers=lines)
            if name == "big":
                size = int(query.get("bytes", ["0"])[0])
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(size))
                self.end_headers()
                chunk = b"x" * 65536
                left = size
                while left > 0:
                    n = min(left, len(chunk))
                    self.wfile.write(chunk[:n])
                    left -= n
                return None
            if name == "stall":
                seconds = float(query.get("seconds", ["600"])[0])
                if "after" in query:
                    sent = int(query["after"][0])
                    self.send_response(200)
                    self.send_header("Content-Length", str(sent + 1000))
                    self.end_headers()
                    self.wfile.write(b"s" * sent)
                hold_silent(self.connection, seconds)
                self.close_connection = True
                return None
            return self.answer(404, b"no such probe", "text/plain")

    return Share
