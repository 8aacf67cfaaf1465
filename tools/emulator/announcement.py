"""The announcement site: /nd.jsp?id=5&_np=2_307, as start-up reads it.

The page is UTF-8 HTML. The article sits in a script string with every
byte outside plain ASCII letters and digits percent-escaped (the site builder
ships it that way), so the program must undo the escapes before it can find
the markers; a short teaser in the page body is raw UTF-8.

Settings (all optional):
  "version": the published version (default "0.1"); null leaves the
             version block out entirely
  "content": the announcement text; "\\n" is sent as CR LF
  "order":   "version-first" (default) or "content-first"
  "body":    a complete page body that replaces the generated one
Any other path or query gets a 404 page without markers.
"""
import json
from http.server import BaseHTTPRequestHandler
from urllib.parse import quote

PATH = "/nd.jsp?id=5&_np=2_307"
DEFAULT_CONTENT = "Pimsor助手 0.1 已发布。\n换肤前请先关闭游戏。"


def build_page(config):
    if "body" in config:
        return config["body"].encode("utf-8")
    version = config.get("version", "0.1")
    content = config.get("content", DEFAULT_CONTENT).replace("\r\n", "\n").replace("\n", "\r\n")
    blocks = []
    if version is not None:
        blocks.append("[Current version]" + version + "[Current version/]")
    blocks.append("[Content]" + content + "[Content/]")
    if config.get("order") == "content-first":
        blocks.reverse()
    article = "\r\n".join(blocks)
    escaped = quote(article.encode("utf-8"), safe="")
    teaser = content.split("\r\n")[0]
    page = (
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>公告 - Pimsor</title></head>\n"
        "<body><div class=\"newsTitle\">版本公告</div>\n"
        "<div class=\"teaser\">" + teaser + "</div>\n"
        "<script type=\"text/javascript\">var newsContent = \"" + escaped + "\";</script>\n"
        "</body></html>\n"
    )
    return page.encode("utf-8")


def make_handler(config, log):
    page = build_page(config)
    missing = b"<html><body>404</body></html>"

    class Announcement(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            found = self.path == PATH
            log(method="GET", path=self.path, headers=dict(self.headers), found=found)
            body = page if found else missing
            self.send_response(200 if found else 404)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    return Announcement


if __name__ == "__main__":
    # Prints the page for a glance: python3 announcement.py '{"version": "0.2"}'
    import sys
    print(build_page(json.loads(sys.argv[1]) if len(sys.argv) > 1 else {}).decode("utf-8"))
