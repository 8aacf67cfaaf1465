#!/bin/sh
# The network tests' services: shares for every way the resolver can
# fail, and their package. Called by tests/support/emulator_fixture.sh.
set -eu
dir=$1
# A package of 300 KiB with every byte value, so a wrong offset shows.
/usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 1200)' \
  > "$dir/files/Ahri3.zip"
cat > "$dir/config.json" <<JSON
{"services": {"share": {"port": 0, "files_root": "files", "shares": [
{"id": "c0ok", "code": "a&b=1", "file": "Ahri3.zip", "name": "阿狸.zip", "size": "300.0K",
 "email": "sk***@example.com", "time": "2014-06-18 21:40"},
{"id": "c0stay", "code": "1", "file": "Ahri3.zip", "fail": ["no_redirect"]},
{"id": "c0nonode", "code": "1", "file": "Ahri3.zip", "fail": ["no_lk"]},
{"id": "c0reject", "code": "1", "file": "Ahri3.zip", "fail": ["reject_code"]},
{"id": "c0nocookie", "code": "1", "file": "Ahri3.zip", "fail": ["no_cookie"]},
{"id": "c0nonid", "code": "1", "file": "Ahri3.zip", "fail": ["no_nid"]},
{"id": "c0nourl", "code": "1", "file": "Ahri3.zip", "fail": ["no_downloadurl"]},
{"id": "c0slashes", "code": "1", "file": "Ahri3.zip", "fail": ["escape_all_slashes"]},
{"id": "c0dripvisit", "code": "1", "file": "Ahri3.zip", "drip": "visit"},
{"id": "c0dripredirect", "code": "1", "file": "Ahri3.zip", "drip": "redirect"},
{"id": "c0dripunlock", "code": "1", "file": "Ahri3.zip", "drip": "unlock"},
{"id": "c0drippage", "code": "1", "file": "Ahri3.zip", "drip": "page"},
{"id": "c0dripdownload", "code": "1", "file": "Ahri3.zip", "drip": "download"},
{"id": "c0stopped", "code": "1", "file": "Ahri3.zip", "drip": "unlock"}
]}, "packages": {"port": 0, "root": "files"}}}
JSON
