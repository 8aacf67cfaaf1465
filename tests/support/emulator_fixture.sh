#!/bin/sh
# Starts or stops the local service emulator that the tests of one folder
# of one build tree share (a CTest fixture).
#   emulator_fixture.sh start DIR SOURCE_DIR CONTENT_SCRIPT
#       CONTENT_SCRIPT DIR writes DIR/config.json and the files it names;
#       then the emulator starts and DIR/ports.json appears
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
  sh "$4" "$dir"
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
  echo "usage: $0 start DIR SOURCE_DIR CONTENT_SCRIPT | stop DIR" >&2
  exit 2
  ;;
esac
