#!/bin/bash
# pimsor-cli download (12 connections) against the emulator's package host,
# as a player's network behaves: one answer that stalls once, in the first,
# a middle or the last range, ends with the right bytes long before the
# receive time-out; a range whose every answer stalls fails the job after
# its four requests; every answer cut after 1,000,000 bytes still finishes,
# with at most 1.1 times the file sent; so does a host that caps its
# answers at 256 KiB. The bytes sent are the host's own count.
set -euo pipefail
cli=$1 source=$2
work="$(mktemp -d /tmp/pimsor-net-cli.XXXXXX)"
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/bin"
head -c 6291461 /dev/urandom >"$work/files/six.bin"
head -c 25165824 /dev/urandom >"$work/files/big.bin"
echo '{"services": {"packages": {"port": 0, "root": "files", "log_sent": true}}}' >"$work/config.json"
/usr/bin/python3 "$source/tools/emulator/emulator.py" --config "$work/config.json" \
  --ports-file "$work/ports.json" --log "$work/log.jsonl" </dev/null >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do [ -s "$work/ports.json" ] && break; sleep 0.1; done
port="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["packages"])' "$work/ports.json")"
base="http://127.0.0.1:$port/files"
cp "$cli" "$work/bin/"
exe="$work/bin/$(basename "$cli")"
export XDG_STATE_HOME="$work/state"
fail() { echo "$*" >&2; exit 1; }

# Body bytes the host sent for the address tagged `tag`, once its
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
# Requests for the address tagged `tag` whose range holds byte `at`.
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

# The default receive limit (20 s): a stalled answer is raced once the
# others are idle, never waited out.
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
printf '[deployment]\r\nreceive_timeout_ms=2000\r\n' >"$work/bin/deployment.ini"
if "$exe" download "$base/six.bin?tag=always&fault=stall&after=1024&over=3145728" "$work/always.bin" 2>/dev/null; then
  fail "a range that always stalls was reported downloaded"
fi
[ ! -e "$work/always.bin" ] || fail "a failed download left its file"
n=$(asked_over always 3145728)
[ "$n" -eq 4 ] || fail "the range that always stalls was asked $n times, not 4"
rm "$work/bin/deployment.ini"

# Every answer cut after 1,000,000 bytes; answers capped at 256 KiB.
for case in "cut:cut=1000000" "cap:cap=262144"; do
  name=${case%%:*}
  "$exe" download "$base/big.bin?tag=$name&${case#*:}" "$work/$name.bin" 2>/dev/null || fail "$name: failed"
  cmp -s "$work/$name.bin" "$work/files/big.bin" || fail "$name: wrong bytes"
  bytes=$(sent "tag=$name")
  (( bytes <= 25165824 * 11 / 10 )) || fail "$name: $bytes bytes sent for 25165824"
done
echo ok
