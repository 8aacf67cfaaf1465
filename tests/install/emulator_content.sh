#!/bin/sh
# The skin installation tests' services: a share for a good package and
# one for a package whose download the host cuts short. Called by
# tests/support/emulator_fixture.sh.
set -eu
dir=$1
# Two and a half blocks, so that several connections share the download.
/usr/bin/python3 -c 'import random, sys; random.seed(7); sys.stdout.buffer.write(random.randbytes(5 * 1024 * 1024 + 12345))' \
  > "$dir/files/Ahri3.zip"
cp "$dir/files/Ahri3.zip" "$dir/files/Ahri4.zip"
cat > "$dir/config.json" <<JSON
{"services": {
  "share": {"port": 0, "shares": [
    {"id": "c0ahri3", "code": "ab12", "file": "Ahri3.zip"},
    {"id": "c0ahri4", "code": "cd34", "file": "Ahri4.zip"},
    {"id": "c0ahri5", "code": "1", "file": "Ahri3.zip", "fail": ["no_downloadurl"]}]},
  "packages": {"port": 0, "root": "files", "file_faults": {"Ahri4.zip": {"fault": "drop"}}}
}}
JSON
