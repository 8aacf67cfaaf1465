#!/bin/sh
# The start-up fetch tests' services: home page, announcement page and a
# share holding a catalogue. Called by tests/support/emulator_fixture.sh.
set -eu
dir=$1
# GBK catalogue with a NUL in it: everything from the NUL on is not
# part of the catalogue.
/usr/bin/python3 -c '
import sys
text = "Ahri3http://127.0.0.1/c0x访问密码a1Ahri3\r\nGaren2http://127.0.0.1/c0y访问密码b2Garen2\r\n"
sys.stdout.buffer.write(text.encode("gbk") + b"\0after the end")' > "$dir/files/catalogue.txt"
cat > "$dir/config.json" <<JSON
{"services": {
"home": {"port": 0},
"announcement": {"port": 0, "version": "0.1", "content": "公告：第一行\n第二行"},
"share": {"port": 0, "shares": [
  {"id": "c0cat", "code": "k9q2", "file": "catalogue.txt"},
  {"id": "c0nourl", "code": "k9q2", "file": "catalogue.txt", "fail": ["no_downloadurl"]}
]},
"packages": {"port": 0, "root": "files"}
}}
JSON
