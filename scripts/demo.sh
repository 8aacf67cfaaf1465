# Sourced: the demo's game client and local services, shared by scripts/run
# and the end-to-end tests.

DEMO_CLIENT_WIN='C:\英雄联盟'
DEMO_CLIENT="$WINEPREFIX/drive_c/英雄联盟"

# A client folder with pictures for a few champions, and a configuration
# naming it unless the user already chose a folder.
prepare_demo_client() {
  if [ -x "$root/tools/make_fixture_client.py" ]; then
    /usr/bin/python3 "$root/tools/make_fixture_client.py" "$DEMO_CLIENT" \
      --champion Ahri=15 --champion Garen=8 --champion Annie=7 --champion Teemo=1 --champion Zed=0 >/dev/null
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

# Starts the emulator with the demo configuration and writes the
# deployment.ini that points the program (in folder $1) at it.
start_demo_services() {
  local exe_dir="$1" work="$PIMSOR_BUILD/demo-services"
  DEMO_SERVICES_PID=""
  [ -f "$root/tools/emulator/demo/config.json" ] || return 0
  mkdir -p "$work"
  rm -f "$work/ports.json"
  /usr/bin/python3 "$root/tools/emulator/emulator.py" --config "$root/tools/emulator/demo/config.json" \
    --ports-file "$work/ports.json" --log "$work/requests.log" >"$work/emulator.out" 2>&1 &
  DEMO_SERVICES_PID=$!
  for _ in $(seq 100); do [ -f "$work/ports.json" ] && break; sleep 0.1; done
  [ -f "$work/ports.json" ] || { echo "demo: the emulator did not start" >&2; return 1; }
  /usr/bin/python3 "$root/tools/emulator/demo/deployment.py" "$work/ports.json" > "$exe_dir/deployment.ini"
}

stop_demo_services() {
  if [ -n "${DEMO_SERVICES_PID:-}" ]; then
    kill "$DEMO_SERVICES_PID" 2>/dev/null || true
    wait "$DEMO_SERVICES_PID" 2>/dev/null || true
    DEMO_SERVICES_PID=""
  fi
}
