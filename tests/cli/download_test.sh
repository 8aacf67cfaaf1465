#!/bin/bash
# pimsor-cli download: exit 0 and an exact copy on success, an empty remote
# file included; a range that breaks once is asked again; non-zero and no
# file left behind when a range stays wrong, when the server falls silent,
# or when Ctrl+C stops it. The executable runs from a copy beside a
# deployment.ini with a short receive time-out, as a deployment may set.
set -euo pipefail
cli=$1 source=$2
work="$(mktemp -d /tmp/pimsor-dl-cli.XXXXXX)"
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/bin"
head -c 5242880 /dev/urandom >"$work/files/five.bin"
: >"$work/files/empty.bin"
echo '{"services": {"packages": {"port": 0, "root": "files"}}}' >"$work/config.json"
/usr/bin/python3 "$source/tools/emulator/emulator.py" --config "$work/config.json" \
  --ports-file "$work/ports.json" </dev/null >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do [ -s "$work/ports.json" ] && break; sleep 0.1; done
port="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["packages"])' "$work/ports.json")"
url="http://127.0.0.1:$port/files/five.bin"
cp "$cli" "$work/bin/"
exe="$work/bin/$(basename "$cli")"
printf '[deployment]\r\nreceive_timeout_ms=1000\r\n' >"$work/bin/deployment.ini"
export XDG_STATE_HOME="$work/state"  # the failure log goes here

# Progress is drawn on a terminal only; a log gets the outcome alone.
"$exe" download "$url" "$work/copy.bin" --connections 3 2>"$work/err.txt"
cmp "$work/copy.bin" "$work/files/five.bin"
grep -q "^download: 5242880 bytes" "$work/err.txt"
if grep -q "%" "$work/err.txt"; then echo "progress drawn into a file" >&2; exit 1; fi
rm "$work/copy.bin"
script -qec "$(printf '%q ' "$exe" download "$url" "$work/copy.bin") >/dev/null" "$work/tty.txt" >/dev/null
cmp "$work/copy.bin" "$work/files/five.bin"
grep -q "100.0%" "$work/tty.txt"

"$exe" download "http://127.0.0.1:$port/files/empty.bin" "$work/empty.bin"
[ -f "$work/empty.bin" ] && [ ! -s "$work/empty.bin" ]

"$exe" download "$url?fault=drop&at=436907&times=1" "$work/again.bin" 2>/dev/null
cmp "$work/again.bin" "$work/files/five.bin"
grep -q "range 436907-[0-9]*, try 1 of 4" "$work/state/pimsor/pimsor.log"

expect_failure() {  # URL NAME: fails, and leaves no file
  if "$exe" download "$1" "$work/$2" 2>/dev/null; then
    echo "$2: a failed download was reported as success" >&2
    exit 1
  fi
  [ ! -e "$work/$2" ] || { echo "$2: a failed download left its file" >&2; exit 1; }
}
expect_failure "$url?fault=wrong_range&at=436907" bad.bin
began=$(date +%s)
expect_failure "$url?fault=stall&after=1024&over=700000" stalled.bin
[ $(( $(date +%s) - began )) -lt 20 ] || { echo "a stalled download was not given up in time" >&2; exit 1; }
if "$exe" download "$url" "$work/x.bin" --connections 0 2>/dev/null; then exit 1; fi

# Ctrl+C during a throttled download: exit 130, the partial file gone.
"$exe" download "$url?rate=500000" "$work/cancelled.bin" 2>/dev/null &
dl=$!
for _ in $(seq 50); do [ -e "$work/cancelled.bin" ] && break; sleep 0.1; done
sleep 0.5
kill -INT $dl
status=0
wait $dl || status=$?
[ $status -eq 130 ] || { echo "Ctrl+C gave exit $status" >&2; exit 1; }
[ ! -e "$work/cancelled.bin" ] || { echo "Ctrl+C left the partial file" >&2; exit 1; }
echo ok
