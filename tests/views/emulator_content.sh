#!/bin/sh
# The skin installation tests' services: a share for a good package, one
# for a package whose download the host cuts short, one whose download
# crawls (to be cancelled, restored over or closed on), one that the
# service answers slowly, one without a download address, one whose
# "package" is the web page an expired share answers with, and one whose
# package is packed with a method the game cannot read. Called by
# tests/support/emulator_fixture.sh.
set -eu
dir=$1
# A real archive of two and a half blocks, so that several connections
# share the download: one entry stored, one deflated.
/usr/bin/python3 - "$dir/files/Ahri3.zip" <<'PY'
import random, sys, zipfile
random.seed(7)
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("DATA/Characters/Ahri/Skins/Skin03/Ahri_Skin03_TX_CM.dds",
               random.randbytes(5 * 1024 * 1024), zipfile.ZIP_STORED)
    z.writestr("DATA/Characters/Ahri/Skins/Skin03/Ahri_Skin03.skn",
               b"".join(b"vertex %d %d\n" % (i, i * 7 % 1000) for i in range(40000)), zipfile.ZIP_DEFLATED)
PY
# A sound archive in a compression method the game cannot read.
/usr/bin/python3 - "$dir/files/Ahri9.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_BZIP2) as z:
    z.writestr("DATA/Characters/Ahri/Skins/Skin09/Ahri_Skin09.skn", b"vertex 1 7\n" * 5000)
PY
cp "$dir/files/Ahri3.zip" "$dir/files/Ahri4.zip"
cp "$dir/files/Ahri3.zip" "$dir/files/Ahri6.zip"
printf '<!DOCTYPE html>\r\n<html><head><title>expired</title></head><body>%s</body></html>\r\n' \
  'This share link has expired or was cancelled.' > "$dir/files/Ahri8.zip"
cat > "$dir/config.json" <<JSON
{"services": {
  "share": {"port": 0, "shares": [
    {"id": "c0ahri3", "code": "ab12", "file": "Ahri3.zip"},
    {"id": "c0ahri4", "code": "cd34", "file": "Ahri4.zip"},
    {"id": "c0ahri5", "code": "zq9x7", "file": "Ahri3.zip", "fail": ["no_downloadurl"]},
    {"id": "c0ahri6", "code": "ab12", "file": "Ahri6.zip"},
    {"id": "c0ahri7", "code": "ab12", "file": "Ahri3.zip", "delay": 0.7},
    {"id": "c0ahri8", "code": "ef56", "file": "Ahri8.zip"},
    {"id": "c0ahri9", "code": "gh78", "file": "Ahri9.zip"},
    {"id": "c0ahri10", "code": "ab12", "file": "Ahri3.zip", "drip": "unlock"}]},
  "packages": {"port": 0, "root": "files", "file_faults": {
    "Ahri4.zip": {"fault": "error_page", "status": "503", "over": "200000"},
    "Ahri6.zip": {"rate": "300000"}}}
}}
JSON
