#!/bin/sh
# Starts or stops the emulator shared by the start-up fetch tests of one
# build tree: home page, announcement page, a share holding a catalogue.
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
  # GBK catalogue with a NUL in it: everything from the NUL on is not
  # part of the catalogue.
  /usr/bin/python3 -c '
import sys
text = "Ahri3http://127.0.0.1/c0x访问密码a1Ahri3\r\nGaren2http://127.0.0.1/c0y访问密码b2Garen2\r\n"
sys.stdout.buffer.write(text.encode("gbk") + b"\0after the end")' > "$dir/files/catalogue.txt"
  cat > "$dir/config.json" <<JSON
{"services": {
  "home": {"port": 0},
  "announcement": {"port": 0, "version": "0.1", "content": "公告：第一行\n第二行"},
  "share": {"port": 0, "shares": [
    {"id": "c0cat", "code": "k9q2", "file": "catalogue.txt"},
    {"id": "c0nourl", "code": "k9q2", "file": "catalogue.txt", "fail": ["no_downloadurl"]}
  ]},
  "packages": {"port": 0, "root": "files"}
}}
JSON
  # Detached, with no tie to CTest's pipes, so the fixture step can end.
  setsid /usr/bin/python3 "$src/tools/emulator/emulator.py" --config "$dir/config.json" \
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
