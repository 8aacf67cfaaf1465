# Sourced by the end-to-end scripts: drive the real pimsor.exe under Wine on
# the current X display (scripts/test provides one) and look at its pixels.
set -euo pipefail

E2E_EXE="$1"
E2E_SRC="$2"
root="$E2E_SRC"
. "$E2E_SRC/scripts/env.sh"
# A run at another display scale has a prefix of its own (scripts/setup
# makes it): every other test expects 96 DPI.
if [ -n "${E2E_LOGPIXELS:-}" ]; then export WINEPREFIX="$WINEPREFIX-dpi$E2E_LOGPIXELS"; fi
. "$E2E_SRC/scripts/demo.sh"
export LOCPATH="$PIMSOR_LOCPATH" LANG=zh_CN.UTF-8
E2E_WORK="$(mktemp -d /tmp/pimsor-e2e.XXXXXX)"
E2E_PIDS=()
DRIVE_C="$WINEPREFIX/drive_c"

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  stop_demo_services
  restore_demo_client
  rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

# A failure keeps a picture of the screen in build/screenshots.
fail() {
  echo "FAIL: $*" >&2
  mkdir -p "$PIMSOR_BUILD/screenshots"
  screenshot_root "$PIMSOR_BUILD/screenshots/failure-$(basename "$0" .sh).png"
  exit 1
}
pass() { echo "ok: $*"; }

# Polls a command until it succeeds, up to $1 tenths of a second.
poll() {
  local tries=$1; shift
  for _ in $(seq "$tries"); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# A client folder at a Windows path of the prefix's C: drive.
make_client() {  # WINDOWS_PATH (C:\...)
  local unix="$DRIVE_C/${1#C:\\}"
  unix="${unix//\\//}"
  mkdir -p "$unix/TCLS" "$unix/Game"
  printf 'MZ' > "$unix/TCLS/Client.exe"
  echo "$unix"
}

# C:\Skin\ini.ini naming the client, as GBK bytes.
write_config() {  # WINDOWS_PATH
  mkdir -p "$DRIVE_C/Skin"
  /usr/bin/python3 -c 'import sys; open(sys.argv[1], "wb").write(("[英雄联盟目录]\r\n目录=" + sys.argv[2] + "\r\n").encode("gbk"))' \
    "$DRIVE_C/Skin/ini.ini" "$1"
}

reset_skin_folder() { rm -rf "$DRIVE_C/Skin"; }

# A first start finds the demo's client at C:\英雄联盟, one of the usual
# folders, by itself: a test of the folder browser moves it aside until
# the script ends.
DEMO_CLIENT_ASIDE="$DRIVE_C/pimsor-demo-client-aside"
hide_demo_client() {
  if [ -d "$DEMO_CLIENT" ]; then rm -rf "$DEMO_CLIENT_ASIDE"; mv "$DEMO_CLIENT" "$DEMO_CLIENT_ASIDE"; fi
}
restore_demo_client() {
  if [ -d "$DEMO_CLIENT_ASIDE" ] && [ ! -e "$DEMO_CLIENT" ]; then mv "$DEMO_CLIENT_ASIDE" "$DEMO_CLIENT"; fi
}

# The stored client folder, as text.
stored_folder() {
  /usr/bin/python3 -c 'import sys; t=open(sys.argv[1],"rb").read().decode("gbk"); print(t.split("=",1)[1].rstrip("\r\n") if "=" in t else "", end="")' "$DRIVE_C/Skin/ini.ini"
}

# Types a path into the folder browser's "文件夹:" field and presses
# Return; a click may miss a dialog that is still being laid out, so it
# tries again until `$2` holds.
type_into_browser() {  # PATH CHECK_COMMAND...
  local path="$1" B; shift
  for _ in 1 2 3; do
    B=$(find_window '文件夹|Folder') || break
    xdotool mousemove --window "$B" 230 302 click 1
    sleep 0.2
    xdotool key ctrl+a BackSpace
    xdotool type --delay 30 "$path"
    xdotool key Return
    if poll 50 "$@"; then return 0; fi
  done
  return 1
}

# The client's list as the program writes it for a client that holds the
# 33 packages it ships with: the default form, or the applied form naming
# packages.
client_list() {  # "" for the default form, or the packages' Windows paths
  /usr/bin/python3 - "$@" <<'PY'
import sys
names = ("Aatrox Azir CharacterAnimations CharacterAnimations1 CharacterAnimations2 CharacterAnimations3 "
         "CharacterAnimations4 Characters CharacterSkins CharacterSkins1 CharacterTextures CharacterTextures1 "
         "CharacterTextures2 CharacterTextures3 CharacterTextures4 CharacterTextures5 CharacterTextures6 "
         "CharacterTextures7 CharacterTextures8 Datas Datas1 Datas2 Datas3 Jinx Loading Lucian Particles "
         "ParticleTextrues ParticleTextrues1 ParticleTextrues2 ParticleTextrues3 ParticleTextrues4 Yasuo").split()
want = "\r\n".join(n + ".zip" for n in names)
for package in sys.argv[1:]:
    if package:
        want += "\r\n" + package
sys.stdout.buffer.write(want.encode())
PY
}

# The bundled services (announcement, catalogue share, packages), with
# deployment.ini beside the program naming them.
start_services() { start_demo_services "$(dirname "$E2E_EXE")"; }
SERVICES_LOG="$PIMSOR_BUILD/demo-services/requests.log"

launch() {
  wine "$E2E_EXE" >"$E2E_WORK/program.log" 2>&1 &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
}

program_running() { kill -0 "$E2E_PID" 2>/dev/null; }

wait_exit() {  # tenths of a second
  poll "${1:-100}" bash -c "! kill -0 $E2E_PID" || return 1
}

# The newest visible window whose name matches; a window of a program that
# just ended may linger in the list, so only one still answering counts.
find_window() {  # NAME_REGEX -> window id
  local w
  for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null | sort -rn); do
    if xdotool getwindowgeometry "$w" >/dev/null 2>&1; then echo "$w"; return 0; fi
  done
  return 1
}

wait_window() {  # NAME_REGEX [tenths]: a loaded machine may take long to show one
  local w=""
  for _ in $(seq "${2:-300}"); do
    w=$(find_window "$1" || true)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.1
  done
  return 1
}

click() {  # WINDOW X Y
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.3
}

screenshot() {  # WINDOW FILE
  import -window "$1" "$2"
}

screenshot_root() { import -window root "$1" 2>/dev/null || true; }

# "R G B" of a pixel of a window.
pixel() {  # WINDOW X Y
  local f="$E2E_WORK/pixel.png"
  screenshot "$1" "$f"
  /usr/bin/python3 -c 'import sys; from PIL import Image; im=Image.open(sys.argv[1]).convert("RGB"); print(*im.getpixel((int(sys.argv[2]), int(sys.argv[3]))))' "$f" "$2" "$3"
}

# How many pixels of a rectangle are dark (text), as a count.
dark_pixels() {  # WINDOW X0 Y0 X1 Y1
  local f="$E2E_WORK/area.png"
  screenshot "$1" "$f"
  /usr/bin/python3 -c 'import sys; from PIL import Image; im=Image.open(sys.argv[1]).convert("L"); x0,y0,x1,y1=map(int,sys.argv[2:]); print(sum(1 for y in range(y0,y1) for x in range(x0,x1) if im.getpixel((x,y))<128))' "$f" "$2" "$3" "$4" "$5"
}

expect_pixel() {  # WINDOW X Y "R G B" WHAT
  local got
  for _ in $(seq 20); do
    got=$(pixel "$1" "$2" "$3")
    [ "$got" = "$4" ] && { pass "$5"; return 0; }
    sleep 0.2
  done
  fail "$5: pixel ($2,$3) is $got, expected $4"
}

# How many pixels of a rectangle have a colour near "R G B": each channel
# within TOLERANCE (24 unless given).
pixels_like() {  # WINDOW X0 Y0 X1 Y1 "R G B" [TOLERANCE]
  local f="$E2E_WORK/area.png"
  screenshot "$1" "$f"
  /usr/bin/python3 -c '
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
x0, y0, x1, y1 = map(int, sys.argv[2:6])
want = tuple(map(int, sys.argv[6].split()))
near = int(sys.argv[7])
print(sum(1 for y in range(y0, y1) for x in range(x0, x1)
          if all(abs(a - b) <= near for a, b in zip(im.getpixel((x, y)), want))))' "$f" "$2" "$3" "$4" "$5" "$6" "${7:-24}"
}

# The skin view of window $W: the "使用中" mark over thumbnail k, by the
# thumbnail's left edge. Its colour exactly: a portrait's may be near it.
IN_USE="40 140 70"
mark_over() { [ "$(pixels_like "$W" $((193 + $1)) 514 $((193 + $1 + 68)) 527 "$IN_USE" 6)" -gt 200 ]; }
marks_shown() {  # the thumbnails' left edges with the mark over them
  local left shown=""
  for left in 1 70 139 208 277 346 415; do mark_over "$left" && shown="$shown $left"; done
  echo "${shown# }"
}
