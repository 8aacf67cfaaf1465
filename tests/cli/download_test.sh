#!/bin/bash
# pimsor-cli download: exit 0 and an exact copy on success; non-zero and no
# file left behind when a block comes back wrong.
set -euo pipefail
cli=$1 source=$2
work="$(mktemp -d /tmp/pimsor-dl-cli.XXXXXX)"
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/files"
head -c 5242880 /dev/urandom >"$work/files/five.bin"
echo '{"services": {"packages": {"port": 0, "root": "files"}}}' >"$work/config.json"
/usr/bin/python3 "$source/tools/emulator/emulator.py" --config "$work/config.json" \
  --ports-file "$work/ports.json" </dev/null >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do [ -s "$work/ports.json" ] && break; sleep 0.1; done
port="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["packages"])' "$work/ports.json")"
url="http://127.0.0.1:$port/files/five.bin"

# Progress is drawn on a terminal only; a log gets the outcome alone.
"$cli" download "$url" "$work/copy.bin" --connections 3 2>"$work/err.txt"
cmp "$work/copy.bin" "$work/files/five.bin"
grep -q "^download: 5242880 bytes" "$work/err.txt"
if grep -q "%" "$work/err.txt"; then echo "progress drawn into a file" >&2; exit 1; fi
rm "$work/copy.bin"
script -qec "$(printf '%q ' "$cli" download "$url" "$work/copy.bin") >/dev/null" "$work/tty.txt" >/dev/null
cmp "$work/copy.bin" "$work/files/five.bin"
grep -q "100.0%" "$work/tty.txt"

if "$cli" download "$url?fault=wrong_range&at=2097152" "$work/bad.bin" 2>/dev/null; then
  echo "a wrong block was reported as success" >&2
  exit 1
fi
[ ! -e "$work/bad.bin" ]
if "$cli" download "$url" "$work/x.bin" --connections 0 2>/dev/null; then exit 1; fi
echo ok
