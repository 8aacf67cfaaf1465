#!/usr/bin/env python3
"""Local stand-in for the remote services, on 127.0.0.1 only.

Each service is a module of this folder with a function
    make_handler(config: dict, log: callable) -> BaseHTTPRequestHandler class
and runs on its own port. The configuration is a JSON file:
    {"services": {"home": {...}, "share": {...}, ...}}
where each key names a module (home.py, share_service.py, ...) found through
SERVICES below and each value is that service's own settings, "port"
included (0 = any free port). Once every service listens, the chosen ports
are written to --ports-file as {"home": 40001, ...} and one line is printed.
Every request is appended to --log as one JSON line:
    {"service": ..., "method": ..., "path": ..., "headers": {...}, ...}
plus whatever the service adds through log(...).
"""
import argparse
import importlib
import json
import os
import signal
import sys
import threading
from http.server import ThreadingHTTPServer

SERVICES = {
    "home": "home",
    "announcement": "announcement",
    "share": "share_service",
    "packages": "package_host",
}


class Log:
    def __init__(self, path):
        self._path = path
        self._lock = threading.Lock()

    def __call__(self, service, **entry):
        if not self._path:
            return
        entry = {"service": service, **entry}
        with self._lock, open(self._path, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64


def main(argv=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("--config", required=True)
    ap.add_argument("--ports-file", required=True)
    ap.add_argument("--log", default="")
    args = ap.parse_args(argv)
    with open(args.config, encoding="utf-8") as f:
        config = json.load(f)
    base = os.path.dirname(os.path.abspath(args.config))
    log = Log(args.log)
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

    servers = {}
    for name, settings in config.get("services", {}).items():
        module = importlib.import_module(SERVICES.get(name, name))
        settings = dict(settings, _base=base)
        handler = module.make_handler(settings, lambda _n=name, **e: log(_n, **e))
        servers[name] = Server(("127.0.0.1", int(settings.get("port", 0))), handler)

    # Services learn each other's addresses (the share service names the
    # package host in its download addresses) before any request arrives.
    ports = {name: s.server_address[1] for name, s in servers.items()}
    for s in servers.values():
        s.ports = ports
    tmp = args.ports_file + ".tmp"
    with open(tmp, "w") as f:
        json.dump(ports, f)
    os.replace(tmp, args.ports_file)
    print("emulator listening:", ports, flush=True)

    for s in servers.values():
        threading.Thread(target=s.serve_forever, daemon=True).start()
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    stop.wait()
    for s in servers.values():
        s.shutdown()


if __name__ == "__main__":
    main()
