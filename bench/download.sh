#!/bin/bash
# Downloads one file over loopback from the emulator's package host with
# pimsor-cli (12 connections), aria2c -x12 -s12 -k2M and curl, in two
# settings: (a) unthrottled, (b) every connection held to RATE bytes/s by a
# token bucket that starts empty (no burst). Prints wall time, throughput,
# CPU time (user + system) and peak resident memory of each client, checks
# every copy by SHA-256, and prints the ratios the targets are stated in.
#
#   bench/download.sh                 # 256 MiB, RATE 8 MiB/s per connection
#   SIZE_MIB=64 RATE=4194304 bench/download.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build/bench}"
size_mib="${SIZE_MIB:-256}"
rate="${RATE:-8388608}"
emulator="$root/tools/emulator/emulator.py"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target pimsor-cli -j2 >/dev/null
cli="$build/src/cli/pimsor-cli"

work="$(mktemp -d /tmp/pimsor-bench.XXXXXX)"
emulator_pid=""
cleanup() {
  [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/files" "$work/out"
head -c $((size_mib * 1048576)) /dev/urandom >"$work/files/big.bin"
expected="$(sha256sum <"$work/files/big.bin" | cut -d' ' -f1)"
echo '{"services": {"packages": {"port": 0, "root": "files"}}}' >"$work/config.json"
/usr/bin/python3 "$emulator" --config "$work/config.json" --ports-file "$work/ports.json" \
  </dev/null >"$work/emulator.out" 2>&1 &
emulator_pid=$!
for _ in $(seq 100); do [ -s "$work/ports.json" ] && break; sleep 0.1; done
port="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["packages"])' "$work/ports.json")"

# measure NAME SETTING CMD...: one row "setting name wall user+sys peakKiB".
measure() {
  local name=$1 setting=$2 out="$work/out/$1.bin"
  shift 2
  rm -f "$out"
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>&1
  if [ "$(sha256sum <"$out" | cut -d' ' -f1)" != "$expected" ]; then
    echo "$name ($setting): the copy differs from the source" >&2
    exit 1
  fi
  rm -f "$out"
  read -r wall user sys peak <"$work/time.txt"
  echo "$setting $name $wall $(awk "BEGIN { print $user + $sys }") $peak" >>"$work/results.txt"
}

run_setting() {
  local setting=$1 url=$2
  measure pimsor "$setting" "$cli" download "$url" "$work/out/pimsor.bin" --connections 12
  measure aria2c "$setting" aria2c -x12 -s12 -k2M --file-allocation=falloc --allow-overwrite=true \
    --auto-file-renaming=false -q -d "$work/out" -o aria2c.bin "$url"
  measure curl "$setting" curl -s -o "$work/out/curl.bin" "$url"
}

: >"$work/results.txt"
run_setting a "http://127.0.0.1:$port/files/big.bin"
run_setting b "http://127.0.0.1:$port/files/big.bin?rate=$rate"

python3 - "$work/results.txt" "$size_mib" "$rate" <<'PY'
import sys
rows = [l.split() for l in open(sys.argv[1])]
size, rate = float(sys.argv[2]), float(sys.argv[3])
r = {(s, n): dict(wall=float(w), cpu=float(c), mem=int(m) / 1024, tput=size / float(w))
     for s, n, w, c, m in rows}
print(f"{size:.0f} MiB over loopback; setting (b): {rate / 1048576:g} MiB/s per connection, no burst")
print(f"{'setting':8} {'client':8} {'wall s':>8} {'MiB/s':>8} {'CPU s':>7} {'peak MiB':>9}")
for (s, n), v in r.items():
    print(f"{s:8} {n:8} {v['wall']:8.2f} {v['tput']:8.1f} {v['cpu']:7.2f} {v['mem']:9.1f}")
ours_a, ours_b = r[("a", "pimsor")], r[("b", "pimsor")]
print()
print(f"(b) pimsor / aria2c throughput:          {ours_b['tput'] / r[('b', 'aria2c')]['tput']:.2f}  (target >= 1.00)")
print(f"(b) pimsor / (12 x per-connection rate): {ours_b['tput'] / (12 * rate / 1048576):.2f}  (target >= 0.95)")
print(f"(a) pimsor / curl throughput:            {ours_a['tput'] / r[('a', 'curl')]['tput']:.2f}  (target >= 0.90)")
print(f"(a) pimsor / aria2c CPU time:            {ours_a['cpu'] / r[('a', 'aria2c')]['cpu']:.2f}  (target <= 1.00)")
print(f"peak memory of pimsor: {max(ours_a['mem'], ours_b['mem']):.1f} MiB  (target <= 32)")
PY
