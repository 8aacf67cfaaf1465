#!/bin/bash
# pimsor-cli download against the emulator's package host. The command
# itself: exit 0 and an exact copy on success, an empty remote file
# included, progress drawn on a terminal only; non-zero and no file left
# behind when a range stays wrong, when the server falls silent, or when
# Ctrl+C stops it. Then as a player's network behaves (12 connections): a
# range that breaks once is asked again; one answer that stalls once, in
# the first, a middle or the last range, ends with the right bytes long
# before the receive time-out; a range whose every answer stalls fails the
# job after its four requests; every answer cut after 1,000,000 bytes still
# finishes, with at most 1.1 times the file sent; so does a host that caps
# its answers at 256 KiB. The bytes sent and the requests are the host's
# own count. The executable runs from a copy beside the deployment.ini
# that each part writes, as a deployment may set it.
set -euo pipefail
cli=$1 source=$2
work="$(mktemp -d /tmp/pimsor-dl-cli.XXXXXX)"
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/bin"
head -c 5242880 /dev/urandom >"$work/files/five.bin"
head -c 6291461 /dev/urandom >"$work/files/six.bin"
head -c 25165824 /dev/urandom >"$work/files/big.bin"
: >"$work/files/empty.bin"
echo '{"services": {"packages": {"port": 0, "root": "files", "log_sent": true}}}' >"$work/config.json"
/usr/bin/python3 "$source/tools/emulator/emulator.py" --config "$work/config.json" \
  --ports-file "$work/ports.json" --log "$work/log.jsonl" </dev/null >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do [ -s "$work/ports.json" ] && break; sleep 0.1; done
port="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["packages"])' "$work/ports.json")"
base="http://127.0.0.1:$port/files"
url="$base/five.bin"
cp "$cli" "$work/bin/"
exe="$work/bin/$(basename "$cli")"
export XDG_STATE_HOME="$work/state"  # the failure log goes here
fail() { echo "$*" >&2; exit 1; }

# The receive limit of the runs that follow, in ms; none: the default (20 s).
receive_limit() {
  if [ -n "${1:-}" ]; then
    printf '[deployment]\r\nreceive_timeout_ms=%s\r\n' "$1" >"$work/bin/deployment.ini"
  else
    rm -f "$work/bin/deployment.ini"
  fi
}
expect_failure() {  # URL NAME: fails, and leaves no file
  if "$exe" download "$1" "$work/$2" 2>/dev/null; then
    fail "$2: a failed download was reported as success"
  fi
  [ ! -e "$work/$2" ] || fail "$2: a failed download left its file"
}
# Body bytes the host sent for the addresses holding `tag`, once their
# connections have ended.
sent() {
  sleep 1
  python3 - "$work/log.jsonl" "$1" <<'PY'
import json, sys
total = 0
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e.get("method") == "BODY" and sys.argv[2] in e.get("path", ""):
        total += e.get("bytes", 0)
print(total)
PY
}
# Requests for the addresses holding `tag` whose range holds byte `at`.
asked_over() {
  python3 - "$work/log.jsonl" "$1" "$2" <<'PY'
import json, sys
count = 0
for line in open(sys.argv[1]):
    e = json.loads(line)
    r = e.get("range") or ""
    if e.get("method") == "GET" and sys.argv[2] in e.get("path", "") and r.startswith("bytes="):
        a, _, b = r[6:].partition("-")
        if int(a) <= int(sys.argv[3]) <= int(b or 1 << 62):
            count += 1
print(count)
PY
}

receive_limit 1000

# Progress is drawn on a terminal only; a log gets the outcome alone.
"$exe" download "$url" "$work/copy.bin" --connections 3 2>"$work/err.txt"
cmp "$work/copy.bin" "$work/files/five.bin"
grep -q "^download: 5242880 bytes" "$work/err.txt"
if grep -q "%" "$work/err.txt"; then fail "progress drawn into a file"; fi
rm "$work/copy.bin"
script -qec "$(printf '%q ' "$exe" download "$url" "$work/copy.bin") >/dev/null" "$work/tty.txt" >/dev/null
cmp "$work/copy.bin" "$work/files/five.bin"
grep -q "100.0%" "$work/tty.txt"

"$exe" download "$base/empty.bin" "$work/empty.bin"
[ -f "$work/empty.bin" ] && [ ! -s "$work/empty.bin" ]

"$exe" download "$url?fault=drop&at=436907&times=1" "$work/again.bin" 2>/dev/null
cmp "$work/again.bin" "$work/files/five.bin"
grep -q "range 436907-[0-9]*, try 1 of 4" "$work/state/pimsor/pimsor.log"

expect_failure "$url?fault=wrong_range&at=436907" bad.bin
began=$(date +%s)
expect_failure "$url?fault=stall&after=1024&over=700000" stalled.bin
[ $(( $(date +%s) - began )) -lt 20 ] || fail "a stalled download was not given up in time"
if "$exe" download "$url" "$work/x.bin" --connections 0 2>/dev/null; then exit 1; fi

# Ctrl+C during a throttled download: exit 130, the partial file gone.
"$exe" download "$url?rate=500000" "$work/cancelled.bin" 2>/dev/null &
dl=$!
for _ in $(seq 50); do [ -e "$work/cancelled.bin" ] && break; sleep 0.1; done
sleep 0.5
kill -INT $dl
status=0
wait $dl || status=$?
[ $status -eq 130 ] || fail "Ctrl+C gave exit $status"
[ ! -e "$work/cancelled.bin" ] || fail "Ctrl+C left the partial file"

# The default receive limit (20 s): a stalled answer is raced once the
# others are idle, never waited out.
receive_limit
for case in "first:at=probe" "middle:over=3145728" "last:over=6291000"; do
  name=${case%%:*}
  began=$(date +%s.%N)
  "$exe" download "$base/six.bin?tag=$name&fault=stall&after=32768&${case#*:}&times=1" "$work/$name.bin" 2>/dev/null ||
    fail "a stall once in the $name range failed the download"
  took=$(echo "$(date +%s.%N) - $began" | bc)
  cmp -s "$work/$name.bin" "$work/files/six.bin" || fail "a stall once in the $name range: wrong bytes"
  (( $(echo "$took < 8" | bc) )) || fail "a stall once in the $name range took ${took}s"
done

# Every answer to one range stalls after 1 KiB: four requests, then the job
# fails and leaves no file.
receive_limit 2000
expect_failure "$base/six.bin?tag=always&fault=stall&after=1024&over=3145728" always.bin
n=$(asked_over always 3145728)
[ "$n" -eq 4 ] || fail "the range that always stalls was asked $n times, not 4"
receive_limit

# Every answer cut after 1,000,000 bytes; answers capped at 256 KiB.
for case in "cut:cut=1000000" "cap:cap=262144"; do
  name=${case%%:*}
  "$exe" download "$base/big.bin?tag=$name&${case#*:}" "$work/$name.bin" 2>/dev/null || fail "$name: failed"
  cmp -s "$work/$name.bin" "$work/files/big.bin" || fail "$name: wrong bytes"
  bytes=$(sent "tag=$name")
  (( bytes <= 25165824 * 11 / 10 )) || fail "$name: $bytes bytes sent for 25165824"
done
echo ok
