#!/bin/bash
# Downloads over loopback from the emulator's package host with pimsor-cli
# (12 connections) and aria2c -x12 -s12, every connection's rate held by a
# token bucket that starts empty (no burst), in two parts:
#
# 1. Skin packages: PACKAGES (MiB) with every connection held to
#    PACKAGE_RATE bytes/s (768 KiB/s, as a cloud drive holds each
#    connection), against aria2c -k1M. For each size: the share of the
#    physical limit (12 x the rate), the ratio to aria2c's throughput and
#    the CPU time against aria2c's. Then SLOW_MIB (24) with the connection
#    that opens second held to 1/50 of that rate, against the time with
#    all at the rate; and, unthrottled, OVERFETCH sizes (4 5 13 MiB): the
#    bytes the server sent against the file (its log counts what left it).
# 2. One large file of SIZE_MIB: (a) unthrottled, also against curl, and (b)
#    every connection held to RATE bytes/s, against aria2c -k2M. The Windows
#    build's pimsor-cli (WinInet) runs under Wine in the same part.
#
# Each client runs RUNS times per setting, interleaved; the tables give the
# median and the spread (largest less smallest) of wall time, CPU time
# (user + system) and peak resident memory, and the ratios the targets are
# stated in. Every copy is checked by SHA-256. Instructions are counted with
# `perf stat` where the machine has the counter, otherwise with callgrind
# on a 32 MiB download (user space only).
#
# 3. Beside the emulator, nginx (Debian's nginx-light) on 127.0.0.1 with a
#    configuration written here: `limit_rate` per connection from the
#    address's rate, and the body bytes it sent ($body_bytes_sent) in its
#    access log. Unthrottled, on both servers, the bytes sent against the
#    file at SENT_SIZES (200 KiB, 2 3 4 5 6 13 24 MiB; the Windows build under
#    Wine too); the packages against aria2c on nginx as on the emulator; and
#    on the emulator three late slowdowns in the part that ends last
#    (SLOW_MIB at PACKAGE_RATE): 2 KiB/s over its last 40 KiB, a stall in
#    its last 40 KiB, 8 KiB/s over its last 100 KiB, against the time with
#    all connections alike.
#
#   bench/download.sh                 # packages 3 6 24 100 MiB; 256 MiB; 3 runs
#   PACKAGES="6 24" SIZE_MIB=64 RATE=4194304 RUNS=5 bench/download.sh
#   WINDOWS=0 bench/download.sh       # without the Windows build
#   LARGE=0 bench/download.sh         # the packages only
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build/bench}"
size_mib="${SIZE_MIB:-256}"
rate="${RATE:-8388608}"
runs="${RUNS:-3}"
packages="${PACKAGES:-3 6 24 100}"
package_rate="${PACKAGE_RATE:-786432}"
slow_mib="${SLOW_MIB:-24}"
overfetch="${OVERFETCH:-4 5 13}"
sent_sizes="${SENT_SIZES:-0.1953125 2 3 4 5 6 13 24}"
large="${LARGE:-1}"
count_mib=32
emulator="$root/tools/emulator/emulator.py"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target pimsor-cli -j2 >/dev/null
cli="$build/src/cli/pimsor-cli"

# The Windows build this machine runs (scripts/env.sh), under Wine.
wincli=""
if [ "${WINDOWS:-1}" = 1 ]; then
  . "$root/scripts/env.sh"
  cmake --preset "$PIMSOR_WINDOWS" >/dev/null
  cmake --build --preset "$PIMSOR_WINDOWS" --target pimsor-cli -j2 >/dev/null
  wincli="$PIMSOR_WINDOWS_BUILD/src/cli/pimsor-cli.exe"
  # A persistent, primed Wine server: no start-up of Wine in the timings.
  wineserver -p 2>/dev/null || true  # one may be running already
  wine cmd /c exit </dev/null >/dev/null 2>&1
fi

work="$(mktemp -d /tmp/pimsor-bench.XXXXXX)"
emulator_pid=""
nginx_pid=""
cleanup() {
  [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  [ -n "$wincli" ] && wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/files" "$work/out"
chmod 755 "$work" "$work/files"  # nginx's workers read the files as another user
export XDG_STATE_HOME="$work/state"  # the failure log goes here
head -c $((size_mib * 1048576)) /dev/urandom >"$work/files/big.bin"
head -c $((count_mib * 1048576)) "$work/files/big.bin" >"$work/files/small.bin"
for mib in $packages $slow_mib $overfetch; do
  head -c $((mib * 1048576)) "$work/files/big.bin" >"$work/files/p$mib.bin"
done
for mib in $sent_sizes; do
  head -c "$(python3 -c "print(int($mib * 1048576))")" "$work/files/big.bin" >"$work/files/u$mib.bin"
done
echo '{"services": {"packages": {"port": 0, "root": "files", "log_sent": true}}}' >"$work/config.json"
/usr/bin/python3 "$emulator" --config "$work/config.json" --ports-file "$work/ports.json" \
  --log "$work/requests.jsonl" </dev/null >"$work/emulator.out" 2>&1 &
emulator_pid=$!
for _ in $(seq 100); do [ -s "$work/ports.json" ] && break; sleep 0.1; done
port="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["packages"])' "$work/ports.json")"
base="http://127.0.0.1:$port/files"

# nginx beside it, on a free port, everything in the work folder.
nginx_port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<NGINX
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  log_format sent '\$request_uri \$body_bytes_sent';
  access_log $work/nginx/access.log sent;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  sendfile on;
  map \$arg_rate \$connection_rate { "" 0; default \$arg_rate; }
  server {
    listen 127.0.0.1:$nginx_port;
    location /files/ {
      alias $work/files/;
      limit_rate \$connection_rate;
    }
  }
}
NGINX
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" </dev/null >"$work/nginx/out" 2>&1 &
nginx_pid=$!
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$nginx_port/files/p$slow_mib.bin" -r 0-0 && break; sleep 0.1; done
nbase="http://127.0.0.1:$nginx_port/files"

# measure NAME SETTING CMD...: one row "setting name wall user+sys peakKiB";
# the copy must equal $expected.
measure() {
  local name=$1 setting=$2 out="$work/out/$1.bin"
  shift 2
  rm -f "$out"
  if ! /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt"; then
    echo "$name ($setting): failed: $(tail -3 "$work/err.txt")" >&2
    tail -3 "$XDG_STATE_HOME/pimsor/pimsor.log" >&2 2>/dev/null || true
    exit 1
  fi
  if [ "$(sha256sum <"$out" | cut -d' ' -f1)" != "$expected" ]; then
    echo "$name ($setting): the copy differs from the source" >&2
    exit 1
  fi
  rm -f "$out"
  read -r wall user sys peak <"$work/time.txt"
  echo "$setting $name $wall $(awk "BEGIN { print $user + $sys }") $peak" >>"$work/results.txt"
}
# The copy each client must bring: the SHA-256 of FILE.
expect() {
  expected="$(sha256sum <"$1" | cut -d' ' -f1)"
}
# Each client's download of URL as one row of SETTING.
pimsor_get() {  # SETTING URL: our build, 12 connections
  measure pimsor "$1" "$cli" download "$2" "$work/out/pimsor.bin" --connections 12
}
pimsor_win_get() {  # SETTING URL: the Windows build under Wine
  measure pimsor-win "$1" wine "$wincli" download "$2" "Z:$work/out/pimsor-win.bin" --connections 12
}
aria2c_args=(-x12 -s12 --file-allocation=falloc --allow-overwrite=true --auto-file-renaming=false
  -q -d "$work/out" -o aria2c.bin)
aria2c_get() {  # SETTING PIECE URL: aria2c -x12 -s12 with pieces of PIECE
  measure aria2c "$1" aria2c "${aria2c_args[@]}" -k"$2" "$3"
}
# Every package at the package rate from BASE, ours against aria2c -k1M,
# as rows PREFIX<MiB>.
packages_against_aria2c() {  # PREFIX BASE
  local mib url
  for mib in $packages; do
    expect "$work/files/p$mib.bin"
    url="$2/p$mib.bin?rate=$package_rate"
    pimsor_get "$1$mib" "$url"
    aria2c_get "$1$mib" 1M "$url"
  done
}

run_once() {  # SETTING URL
  local setting=$1 url=$2
  pimsor_get "$setting" "$url"
  [ -n "$wincli" ] && pimsor_win_get "$setting" "$url"
  aria2c_get "$setting" 2M "$url"
  # One connection at the rate in (b) would take minutes and tell nothing.
  [ "$setting" = a ] && measure curl "$setting" curl -s -o "$work/out/curl.bin" "$url"
  return 0
}

# sent PATH: the body bytes the server sent to the client in its answers to
# PATH, then those it wrote to its sockets (what its own socket still held
# when the client went never left it).
sent() {
  python3 - "$work/requests.jsonl" "$1" <<'PY'
import json, sys
rows = [e for e in map(json.loads, open(sys.argv[1]))
        if e.get("method") == "SENT" and e.get("path") == sys.argv[2]]
print(sum(e["delivered"] for e in rows), sum(e["bytes"] for e in rows))
PY
}

: >"$work/results.txt"
: >"$work/overfetch.txt"
for run in $(seq "$runs"); do
  packages_against_aria2c p "$base"
  # The connection that opens second (the probe's is the first) crawls;
  # each run asks its own address, so that its connections count afresh.
  expect "$work/files/p$slow_mib.bin"
  pimsor_get "s$slow_mib" "$base/p$slow_mib.bin?rate=$package_rate&slow=2&run=$run"
  [ "$packages" = "${packages/$slow_mib/}" ] &&
    pimsor_get "p$slow_mib" "$base/p$slow_mib.bin?rate=$package_rate&run=$run"
  for mib in $overfetch; do
    expect "$work/files/p$mib.bin"
    path="/files/p$mib.bin?run=$run"
    pimsor_get "o$mib" "$base${path#/files}"
    sleep 0.3  # the server logs a connection once it is over
    echo "$mib $(sent "$path")" >>"$work/overfetch.txt"
  done
  if [ "$large" = 1 ]; then
    expect "$work/files/big.bin"
    run_once a "$base/big.bin"
    run_once b "$base/big.bin?rate=$rate"
  fi
done

# Last, bytes sent unthrottled: the emulator's count of what it wrote to
# its sockets, nginx's $body_bytes_sent. Then the packages on nginx, and the
# late slowdowns on the emulator.
emulator_sent() {  # TAG
  sleep 0.5  # the server logs a connection once it is over
  python3 - "$work/requests.jsonl" "$1" <<'PY'
import json, sys
print(sum(e["bytes"] for e in map(json.loads, open(sys.argv[1]))
          if e.get("method") == "BODY" and sys.argv[2] in e.get("path", "")))
PY
}
nginx_sent() {  # TAG
  sleep 0.5
  awk -v tag="$1" 'index($1, tag) { n += $2 } END { print n + 0 }' "$work/nginx/access.log"
}
: >"$work/sent.txt"
: >"$work/slowdowns.txt"
for run in $(seq "$runs"); do
  for mib in $sent_sizes; do
    expect "$work/files/u$mib.bin"
    clients="pimsor"
    [ -n "$wincli" ] && clients="pimsor pimsor-win"
    for client in $clients; do
      for server in emulator nginx; do
        tag="tag=$client-$run-$mib"
        url="$([ $server = emulator ] && echo "$base" || echo "$nbase")/u$mib.bin?$tag"
        if [ "$client" = pimsor ]; then pimsor_get "u$mib" "$url"; else pimsor_win_get "u$mib" "$url"; fi
        echo "$server $client $mib $("${server}_sent" "$tag")" >>"$work/sent.txt"
      done
    done
  done
  packages_against_aria2c n "$nbase"
  # The part that ends last is the file's last: the probe's connection takes
  # it after the probe's 64 KiB. Each case asks its own address.
  expect "$work/files/p$slow_mib.bin"
  end=$((slow_mib * 1048576))
  for case in "alike:" "crawl2:crawl=$((end - 40960))&crawl_rate=2048&times=1" \
              "stall:crawl=$((end - 30720))&crawl_rate=0&times=1" \
              "crawl8:crawl=$((end - 102400))&crawl_rate=8192&times=1"; do
    name=${case%%:*}
    began=$(date +%s.%N)
    pimsor_get "l$name" "$base/p$slow_mib.bin?rate=$package_rate&late=$name-$run&${case#*:}"
    echo "$name $(echo "$(date +%s.%N) - $began" | bc)" >>"$work/slowdowns.txt"
  done
done

python3 - "$work/sent.txt" "$work/slowdowns.txt" "$work/results.txt" "$package_rate" "$slow_mib" <<'PY'
import statistics, sys
med = statistics.median
print("Unthrottled, body bytes the server wrote to its sockets / the file (largest of the runs):")
sent = {}
for line in open(sys.argv[1]):
    server, client, mib, n = line.split()
    sent.setdefault((client, server), {}).setdefault(float(mib), []).append(int(n) / (float(mib) * 1048576))
sizes = sorted({m for v in sent.values() for m in v})
label = lambda m: f"{m * 1024:g} KiB" if m < 1 else f"{m:g} MiB"
print(f"{'client':11} {'server':9} " + " ".join(f"{label(m):>8}" for m in sizes))
worst = 0
for (client, server), v in sorted(sent.items()):
    worst = max(worst, max(max(x) for x in v.values()))
    print(f"{client:11} {server:9} " + " ".join(f"{max(v[m]):8.3f}" if m in v else f"{'':8}" for m in sizes))
print(f"target <= 1.10{'  MISSED' if worst > 1.1 else ''}")
print()
rows = [l.split() for l in open(sys.argv[3])]
rate = float(sys.argv[4])
limit = 12 * rate / 1048576
nginx = {}
for s, n, w, c, m in rows:
    if s.startswith("n"):
        nginx.setdefault((int(s[1:]), n), []).append((float(w), float(c)))
if nginx:
    print(f"Packages on nginx, every connection held to {rate / 1024:g} KiB/s (physical limit {limit:g} MiB/s)")
    print(f"{'MiB':>5} {'pimsor s':>9} {'aria2c s':>9} {'share of limit':>15} {'/ aria2c':>9} {'CPU / aria2c':>13}")
    for mib in sorted({k[0] for k in nginx}):
        p, a = nginx[(mib, "pimsor")], nginx[(mib, "aria2c")]
        pw, aw = med([x[0] for x in p]), med([x[0] for x in a])
        cpu = med([x[1] for x in p]) / max(med([x[1] for x in a]), 1e-9)
        share, ratio = mib / pw / limit, aw / pw
        flags = "".join([" share<0.9" if share < 0.9 and mib >= 6 else "", " ratio<1" if ratio < 1 else "",
                         " cpu>1" if cpu > 1 else ""])
        print(f"{mib:5d} {pw:9.2f} {aw:9.2f} {share:15.2f} {ratio:9.2f} {cpu:13.2f}{'  MISSED:' + flags if flags else ''}")
    print()
late = {}
for line in open(sys.argv[2]):
    name, secs = line.split()
    late.setdefault(name, []).append(float(secs))
if late:
    alike = med(late["alike"])
    names = {"crawl2": "2 KiB/s over its last 40 KiB", "stall": "a stall in its last 40 KiB",
             "crawl8": "8 KiB/s over its last 100 KiB"}
    print(f"{sys.argv[5]} MiB at {rate / 1024:g} KiB/s per connection, the part that ends last slows down "
          f"(all alike: {alike:.2f} s):")
    for key, what in names.items():
        if key in late:
            r = med(late[key]) / alike
            print(f"  {what:32} {med(late[key]):6.2f} s  {r:5.2f} x  (target <= 1.50){'  MISSED' if r > 1.5 else ''}")
PY

# Instructions per MiB of a 32 MiB download (setting a).
: >"$work/instructions.txt"
count() {  # NAME CMD...
  local name=$1 n=""
  shift
  if perf stat -x, -e instructions true 2>&1 | grep -q '^[0-9]'; then
    n=$(perf stat -x, -e instructions "$@" 2>&1 >/dev/null | grep instructions | cut -d, -f1)
    echo "$name $n perf" >>"$work/instructions.txt"
  else
    n=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' | tail -1)
    echo "$name $n callgrind" >>"$work/instructions.txt"
  fi
  rm -f "$work/out/"*
}
if [ "$large" = 1 ]; then
  count pimsor "$cli" download "$base/small.bin" "$work/out/pimsor.bin" --connections 12
  count aria2c aria2c "${aria2c_args[@]}" -k2M "$base/small.bin"
  count curl curl -s -o "$work/out/curl.bin" "$base/small.bin"
fi

python3 - "$work/results.txt" "$work/instructions.txt" "$size_mib" "$rate" "$count_mib" \
  "$package_rate" "$work/overfetch.txt" "$slow_mib" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
size, rate, small = float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
package_rate = float(sys.argv[6])
slow_mib = int(sys.argv[8])
med = lambda xs: statistics.median(xs)
spread = lambda xs: max(xs) - min(xs)
packages = {}
runs = {}
others = {}
for s, n, w, c, m in rows:
    kind = packages if s.startswith("p") else others if s[0] in "sounl" else runs
    kind.setdefault((s, n), []).append((float(w), float(c), int(m) / 1024))

limit = 12 * package_rate / 1048576
print(f"Packages, every connection held to {package_rate / 1024:g} KiB/s "
      f"(physical limit {limit:g} MiB/s), median of {len(next(iter(packages.values())))} runs")
print(f"{'MiB':>5} {'pimsor s':>13} {'aria2c s':>13} {'share of limit':>15} "
      f"{'/ aria2c':>9} {'CPU / aria2c':>13}")
sizes = sorted({int(s[1:]) for s, _ in packages})
for mib in sizes:
    p, a = packages[(f"p{mib}", "pimsor")], packages[(f"p{mib}", "aria2c")]
    pw, aw = [x[0] for x in p], [x[0] for x in a]
    share = mib / med(pw) / limit
    ratio = med(aw) / med(pw)
    cpu = med([x[1] for x in p]) / max(med([x[1] for x in a]), 1e-9)
    flags = "".join([" share<0.9" if share < 0.9 else "", " ratio<1" if ratio < 1 else "",
                     " cpu>1" if cpu > 1 else ""])
    print(f"{mib:5d} {med(pw):7.2f} ±{spread(pw):4.2f} {med(aw):7.2f} ±{spread(aw):4.2f} "
          f"{share:15.2f} {ratio:9.2f} {cpu:13.2f}{'  MISSED:' + flags if flags else ''}")
print("targets: share >= 0.90, / aria2c >= 1.00, CPU / aria2c <= 1.00")
print()
slow, even = others.get((f"s{slow_mib}", "pimsor")), packages.get((f"p{slow_mib}", "pimsor"))
if slow and even:
    sw, ew = [x[0] for x in slow], [x[0] for x in even]
    ratio = med(sw) / med(ew)
    print(f"{slow_mib} MiB, the connection that opens second at 1/50 of the rate: "
          f"{med(sw):.2f} ±{spread(sw):.2f} s against {med(ew):.2f} s with all at the rate: "
          f"{ratio:.2f} x (target <= 1.30){'  MISSED' if ratio > 1.3 else ''}")
sent, written = {}, {}
for line in open(sys.argv[7]):
    mib, delivered, wrote = line.split()
    sent.setdefault(int(mib), []).append(int(delivered) / (int(mib) * 1048576))
    written.setdefault(int(mib), []).append(int(wrote) / (int(mib) * 1048576))
if sent:
    print("Unthrottled, bytes the server sent to the client / the file, median (largest) of the runs: " +
          ", ".join(f"{mib} MiB {med(v):.3f} ({max(v):.3f})" for mib, v in sorted(sent.items())) +
          f"  (target <= 1.10){'  MISSED' if max(max(v) for v in sent.values()) > 1.1 else ''}")
    print("  written to its sockets, counting what they still held when the client went: " +
          ", ".join(f"{mib} MiB {med(v):.3f}" for mib, v in sorted(written.items())))
if not runs:
    sys.exit(0)
print()
r = {}
print(f"{size:.0f} MiB over loopback, {len(next(iter(runs.values())))} runs each; "
      f"setting (b): {rate / 1048576:g} MiB/s per connection, no burst")
print(f"{'setting':8} {'client':11} {'wall s':>13} {'MiB/s':>7} {'CPU s':>13} {'CPU s/GiB':>9} {'peak MiB':>13}")
for (s, n), v in runs.items():
    wall, cpu, mem = [x[0] for x in v], [x[1] for x in v], [x[2] for x in v]
    r[(s, n)] = dict(wall=med(wall), cpu=med(cpu), mem=med(mem), peak=max(mem))
    print(f"{s:8} {n:11} {med(wall):7.2f} ±{spread(wall):4.2f} {size / med(wall):7.1f} "
          f"{med(cpu):7.2f} ±{spread(cpu):4.2f} {med(cpu) / size * 1024:9.2f} "
          f"{med(mem):7.1f} ±{spread(mem):4.1f}")
print()
insts = [l.split() for l in open(sys.argv[2])]
for name, n, how in insts:
    if n:
        print(f"instructions ({how}, {small:.0f} MiB): {name:7} {int(n) / small / 1e6:8.1f} M per MiB")
print()
def ratio(label, value, target, better):
    ok = value >= target if better == ">=" else value <= target
    print(f"{label:44} {value:6.3f}  (target {better} {target:.2f}){'' if ok else '  MISSED'}")
a, b = r[("a", "pimsor")], r[("b", "pimsor")]
ratio("(a) pimsor / curl throughput:", r[("a", "curl")]["wall"] / a["wall"], 0.90, ">=")
ratio("(b) pimsor / aria2c throughput:", r[("b", "aria2c")]["wall"] / b["wall"], 1.00, ">=")
ratio("(b) pimsor / (12 x per-connection rate):", (size / b["wall"]) / (12 * rate / 1048576), 0.95, ">=")
ratio("(a) pimsor / aria2c CPU per MiB:", a["cpu"] / r[("a", "aria2c")]["cpu"], 1.00, "<=")
ratio("(b) pimsor / aria2c CPU per MiB:", b["cpu"] / r[("b", "aria2c")]["cpu"], 1.00, "<=")
ratio("peak memory of pimsor, MiB:", max(a["peak"], b["peak"]), 16, "<=")
if ("a", "pimsor-win") in r:
    for s in "ab":
        w = r[(s, "pimsor-win")]
        print(f"({s}) Windows build under Wine / aria2c: throughput "
              f"{r[(s, 'aria2c')]['wall'] / w['wall']:.2f}, CPU {w['cpu'] / r[(s, 'aria2c')]['cpu']:.2f}")
PY
