#!/bin/sh
# The skin installation tests' services: a share for a good package, one
# for a package whose download the host cuts short, one whose download
# crawls (to be cancelled, restored over or closed on), one that the
# service answers slowly, and one without a download address. Called by
# tests/support/emulator_fixture.sh.
set -eu
dir=$1
# Two and a half blocks, so that several connections share the download.
/usr/bin/python3 -c 'import random, sys; random.seed(7); sys.stdout.buffer.write(random.randbytes(5 * 1024 * 1024 + 12345))' \
  > "$dir/files/Ahri3.zip"
cp "$dir/files/Ahri3.zip" "$dir/files/Ahri4.zip"
cp "$dir/files/Ahri3.zip" "$dir/files/Ahri6.zip"
cat > "$dir/config.json" <<JSON
{"services": {
  "share": {"port": 0, "shares": [
    {"id": "c0ahri3", "code": "ab12", "file": "Ahri3.zip"},
    {"id": "c0ahri4", "code": "cd34", "file": "Ahri4.zip"},
    {"id": "c0ahri5", "code": "zq9x7", "file": "Ahri3.zip", "fail": ["no_downloadurl"]},
    {"id": "c0ahri6", "code": "ab12", "file": "Ahri6.zip"},
    {"id": "c0ahri7", "code": "ab12", "file": "Ahri3.zip", "delay": 0.7}]},
  "packages": {"port": 0, "root": "files", "file_faults": {
    "Ahri4.zip": {"fault": "drop"},
    "Ahri6.zip": {"rate": "300000"}}}
}}
JSON
