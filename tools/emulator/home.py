"""The product's home page: start-up GETs it and ignores the answer."""
from http.server import BaseHTTPRequestHandler


def make_handler(config, log):
    body = config.get("body", "<html><body>Pimsor</body></html>").encode("utf-8")

    class Home(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            log(method="GET", path=self.path, headers=dict(self.headers))
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    return Home
