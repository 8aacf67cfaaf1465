#!/bin/sh
# Starts or stops the local service emulator shared by the network tests of
# one build tree.
#   emulator_fixture.sh start DIR SOURCE_DIR   (writes DIR/ports.json)
#   emulator_fixture.sh stop DIR
set -eu
action=$1
dir=$2

stop() {
  if [ -f "$dir/emulator.pid" ]; then
    kill "$(cat "$dir/emulator.pid")" 2>/dev/null || true
    rm -f "$dir/emulator.pid"
  fi
}

case $action in
stop)
  stop
  ;;
start)
  src=$3
  stop
  rm -rf "$dir"
  mkdir -p "$dir/files"
  # A package of 300 KiB with every byte value, so a wrong offset shows.
  /usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 1200)' \
    > "$dir/files/Ahri3.zip"
  packages=''
  if [ -f "$src/tools/emulator/package_host.py" ]; then
    packages=', "packages": {"port": 0, "root": "files"}'
  fi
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
  {"id": "c0slashes", "code": "1", "file": "Ahri3.zip", "fail": ["escape_all_slashes"]}
]}$packages}}
JSON
  # No tie to CTest's pipes, so the fixture step can end; $! is the
  # emulator itself, so stop can reach it.
  /usr/bin/python3 "$src/tools/emulator/emulator.py" --config "$dir/config.json" \
    --ports-file "$dir/ports.json" --log "$dir/log.jsonl" \
    > "$dir/emulator.out" 2>&1 < /dev/null &
  echo $! > "$dir/emulator.pid"
  tries=0
  while [ ! -s "$dir/ports.json" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 "$(cat "$dir/emulator.pid")" 2>/dev/null; then
      echo "emulator did not start:" >&2
      cat "$dir/emulator.out" >&2
      stop
      exit 1
    fi
    sleep 0.1
  done
  cat "$dir/ports.json"
  echo
  ;;
*)
  echo "usage: $0 start DIR SOURCE_DIR | stop DIR" >&2
  exit 2
  ;;
esac
