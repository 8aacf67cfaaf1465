#!/usr/bin/env python3
"""Prints the deployment.ini that points the program at the demo services.

    deployment.py PORTS.json > <program folder>/deployment.ini

The catalogue share's link and access code are written in the stored,
scrambled form the program expects (the same encoding as
`pimsor-cli scramble`), so the demo exercises the real unscrambling.
"""
import hashlib
import json
import sys

CATALOGUE_SHARE = "c0catlst"   # the share id in config.json
CATALOGUE_CODE = "pm58"
LINK_KEY = "Dm3v"              # 4 printable ASCII characters
CODE_KEY = "dEm0#k7Q"          # 8 printable ASCII characters


def keystream(data, key):
    """The codec's keystream XOR, with its 1-based positions kept as written."""
    s = [None] + list(range(256))
    k = [None] + [key[(n - 1) % len(key)] if key else 0 for n in range(1, 257)]
    j = 0
    for n in range(1, 257):
        j = (j + s[n] + k[n]) % 256 + 1
        s[n], s[j] = s[j], s[n]
    i = j = 0
    out = bytearray()
    for b in data:
        i = (i + 1) % 256 + 1
        j = (j + s[i]) % 256 + 1
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) % 256 + 1])
    return bytes(out)


def scramble(plain, key):
    key = key.encode("ascii")
    h = keystream(plain.encode("gbk"), key).hex().upper().encode("ascii")
    return bytes(b ^ 0xA3 for b in h).hex().upper() + hashlib.md5(key).hexdigest()[2:11]


def main():
    with open(sys.argv[1]) as f:
        ports = json.load(f)
    host = lambda name: "127.0.0.1:%d" % ports[name]
    link = "http://%s/%s" % (host("share"), CATALOGUE_SHARE)
    lines = [
        "[deployment]",
        "home_page_host=" + host("home"),
        "announcement_host=" + host("announcement"),
        "share_host=" + host("share"),
        "catalogue_link=" + scramble(link, LINK_KEY),
        "catalogue_link_key=" + LINK_KEY,
        "catalogue_code=" + scramble(CATALOGUE_CODE, CODE_KEY),
        "catalogue_code_key=" + CODE_KEY,
    ]
    sys.stdout.buffer.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


if __name__ == "__main__":
    main()
