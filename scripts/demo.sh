# Sourced: the demo's game client and local services, shared by scripts/run
# and the end-to-end tests.

DEMO_CLIENT_WIN='C:\英雄联盟'
DEMO_CLIENT="$WINEPREFIX/drive_c/英雄联盟"

# A client folder with pictures for a few champions, and a configuration
# naming it unless the user already chose a folder.
prepare_demo_client() {
  if [ -x "$root/tools/make_fixture_client.py" ]; then
    /usr/bin/python3 "$root/tools/make_fixture_client.py" "$DEMO_CLIENT" \
      --champion Ahri=15 --champion Garen=8 --champion Annie=7 --champion Alistar=1 --champion Ashe=9 --champion Teemo=1 --champion Zed=0 >/dev/null
  else
    mkdir -p "$DEMO_CLIENT/TCLS" "$DEMO_CLIENT/Game"
    printf 'MZ' > "$DEMO_CLIENT/TCLS/Client.exe"
  fi
  mkdir -p "$DEMO_CLIENT/Game"
  if [ ! -f "$WINEPREFIX/drive_c/Skin/ini.ini" ]; then
    mkdir -p "$WINEPREFIX/drive_c/Skin"
    /usr/bin/python3 -c 'import sys; open(sys.argv[1], "wb").write(("[英雄联盟目录]\r\n目录=" + sys.argv[2] + "\r\n").encode("gbk"))' \
      "$WINEPREFIX/drive_c/Skin/ini.ini" "$DEMO_CLIENT_WIN"
  fi
}

# Starts the emulator with the demo's content and writes the
# deployment.ini that points the program (in folder $1) at it; the
# catalogue share's link and code go in scrambled, as the program keeps them.
# DEMO_VERSION sets the version the announcement publishes (default 0.1).
start_demo_services() {
  local exe_dir="$1" work="$PIMSOR_BUILD/demo-services" cli="$1/../../cli/pimsor-cli.exe"
  DEMO_SERVICES_PID=""
  mkdir -p "$work"
  rm -f "$work/ports.json" "$work/requests.log"
  /usr/bin/python3 "$root/tools/emulator/demo/make_demo.py" prepare "$work" "${DEMO_VERSION:-0.1}"
  /usr/bin/python3 "$root/tools/emulator/emulator.py" --config "$work/config.json" \
    --ports-file "$work/ports.json" --log "$work/requests.log" >"$work/emulator.out" 2>&1 &
  DEMO_SERVICES_PID=$!
  for _ in $(seq 100); do [ -f "$work/ports.json" ] && break; sleep 0.1; done
  [ -f "$work/ports.json" ] || { echo "demo: the emulator did not start" >&2; return 1; }
  local share link code ports
  share=$(/usr/bin/python3 "$root/tools/emulator/demo/make_demo.py" catalogue "$work")
  link=$(echo "$share" | sed -n 1p)
  code=$(echo "$share" | sed -n 2p)
  ports=$(cat "$work/ports.json")
  port() { echo "$ports" | /usr/bin/python3 -c "import json,sys; print(json.load(sys.stdin)['$1'])"; }
  {
    printf '[deployment]\r\n'
    printf 'home_page_host=127.0.0.1:%s\r\n' "$(port home)"
    printf 'announcement_host=127.0.0.1:%s\r\n' "$(port announcement)"
    printf 'share_host=127.0.0.1:%s\r\n' "$(port share)"
    wine "$cli" scramble --deployment "$link" Pm4K "$code" Pimsor08 | tr -d '\r' | grep '^catalogue_' |
      sed 's/$/\r/'
  } > "$exe_dir/deployment.ini"
}

stop_demo_services() {
  if [ -n "${DEMO_SERVICES_PID:-}" ]; then
    kill "$DEMO_SERVICES_PID" 2>/dev/null || true
    wait "$DEMO_SERVICES_PID" 2>/dev/null || true
    DEMO_SERVICES_PID=""
  fi
}
