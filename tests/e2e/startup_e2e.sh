#!/usr/bin/env bash
# Start-up on the real program: the skinned wait window, the announcement,
# the catalogue fetch, the shadow, and the version gate.
. "$(dirname "$0")/lib.sh"

root_pixel() {  # X Y of the screen
  local f="$E2E_WORK/root.png"
  import -window root "$f"
  /usr/bin/python3 -c 'import sys; from PIL import Image; print(*Image.open(sys.argv[1]).convert("RGB").getpixel((int(sys.argv[2]), int(sys.argv[3]))))' "$f" "$1" "$2"
}
geometry() {  # WINDOW -> "X Y W H" on the screen
  xdotool getwindowgeometry --shell "$1" | /usr/bin/python3 -c 'import sys; d=dict(l.strip().split("=") for l in sys.stdin if "=" in l); print(d["X"], d["Y"], d["WIDTH"], d["HEIGHT"])'
}

client='C:\测试目录\英雄联盟'
# Its first starts must find no game by themselves.
hide_demo_client
make_client "$client" >/dev/null
start_services
# The empty screen's colour, before any window of ours is on it.
xsetroot -solid '#3366cc' 2>/dev/null || true
ROOT_COLOUR=$(root_pixel 2 1020)

# The wait window stays while the first start asks for the client folder.
reset_skin_folder
launch
wait_window '文件夹|Folder' >/dev/null || fail "no folder browser on the first start"
WAIT=$(wait_window '^请等待$') || fail "no wait window"
read -r x y w h < <(geometry "$WAIT")
[ "$w $h" = "443 410" ] || fail "the wait window is $w x $h"
# Its picture's corners are transparent: the screen behind shows through.
[ "$(root_pixel $((x + 2)) $((y + 2)))" = "$ROOT_COLOUR" ] || fail "the wait window's corner hides what lies below"
[ "$(root_pixel $((x + w / 2)) $((y + h / 2)))" != "$ROOT_COLOUR" ] || fail "the wait window shows no picture"
import -window root "$PIMSOR_BUILD/screenshots/wait-window.png" 2>/dev/null || true
pass "the wait window shows its picture with transparent parts"
kill "$E2E_PID"; wait_exit 50 || true

# A normal start: announcement on the home page, catalogue fetched, shadow.
write_config "$client"
launch
W=$(wait_window '^Pimsor') || fail "main window did not appear"
find_window '^请等待$' >/dev/null && fail "the wait window is still there with the main window"
pass "the wait window is gone when the main window shows"
# The announcement's first line is dark text in the white edit box.
sleep 1
screenshot "$W" "$E2E_WORK/home.png"
dark=$(/usr/bin/python3 -c 'import sys; from PIL import Image; im=Image.open(sys.argv[1]).convert("L"); print(sum(1 for x in range(242,600) for y in range(293,306) if im.getpixel((x,y))<120))' "$E2E_WORK/home.png")
[ "$dark" -gt 40 ] || fail "no announcement text on the home page"
pass "the announcement text shows on the home page"
for step in '"path": "/nd.jsp?id=5&_np=2_307"' 'share/verifyPassword' 'share/downloadfile/' '"path": "/files/catalogue.txt"'; do
  poll 100 grep -qF "$step" "$SERVICES_LOG" || fail "the services never saw $step"
done
pass "the catalogue share was resolved and the catalogue downloaded"
read -r x y w h < <(geometry "$W")
# The shadow is a window of its own, 20 pixels wider on every side...
shadow_window() { xwininfo -root -tree | grep -q "958x667+$((x - 20))+$((y - 20))"; }
poll 50 shadow_window || fail "no 958 x 667 shadow window around the main window at ($x,$y)"
# ...dark next to the main window and gone 40 pixels away.
dark() { /usr/bin/python3 -c 'import sys; sys.exit(0 if sum(map(int, sys.argv[1].split())) < 200 else 1)' "$1"; }
shadow_shown() { dark "$(root_pixel $((x - 4)) $((y + h / 2)))"; }
poll 50 shadow_shown || fail "no shadow left of the main window: $(root_pixel $((x - 4)) $((y + h / 2)))"
[ "$(root_pixel $((x - 40)) $((y + h / 2)))" = "$ROOT_COLOUR" ] || fail "the shadow reaches too far"
import -window root "$PIMSOR_BUILD/screenshots/main-window-shadow.png" 2>/dev/null || true
pass "the main window casts its shadow"
kill "$E2E_PID"; wait_exit 50 || true

# After a crash the next start that shows the window says where the
# report lies, and the start after that says nothing.
reports="$(ls -d "$DRIVE_C"/users/*/AppData/Local | head -1)/Pimsor助手"
# The planted report goes whatever happens: it would stop later starts.
notice_fail() { rm -f "$reports"/crash-*; fail "$@"; }
mkdir -p "$reports"
rm -f "$reports"/crash-*
printf 'MDMP' >"$reports/crash-000001.dmp"
launch
wait_window '^Pimsor' 600 >/dev/null || notice_fail "crash notice: main window did not appear"
M=$(wait_window '^提示$' 100) || notice_fail "no notice of the last crash"
xdotool mousemove --window "$M" 20 20
xdotool key Return
kill "$E2E_PID"; wait_exit 50 || true
launch
wait_window '^Pimsor' 600 >/dev/null || notice_fail "crash notice: main window did not appear again"
sleep 2
find_window '^提示$' >/dev/null && notice_fail "the notice of the same crash came again"
kill "$E2E_PID"; wait_exit 50 || true
rm -f "$reports"/crash-*
pass "a crash report is told of once, after the main window shows"

# An outdated version, then no services at all: the message, never the
# main window, and the program ends once it is dismissed. The version
# message has three lines, the connection message one, so their boxes
# differ in height.
log="$reports/pimsor.log"
mkdir -p "$PIMSOR_BUILD/screenshots"
rm -f "$log"
gate() {  # WHAT -> GATE_HEIGHT
  launch
  M=$(wait_window '^提示$' 300) || fail "$1: no message"
  find_window '^Pimsor' >/dev/null && fail "$1: the main window was shown"
  read -r _ _ _ GATE_HEIGHT < <(geometry "$M")
  import -window root "$PIMSOR_BUILD/screenshots/gate-${1// /-}.png" 2>/dev/null || true
  xdotool mousemove --window "$M" 20 20
  xdotool key Return
  wait_exit 100 || fail "$1: the program did not end"
  pass "$1: the message, no main window, the program ends"
}
stop_demo_services
DEMO_VERSION=0.2 start_services
gate "published version 0.2"
outdated_height=$GATE_HEIGHT
grep -q 'no version read' "$log" 2>/dev/null && fail "a version that was read is logged as none"
stop_demo_services
gate "services unreachable"
[ "$GATE_HEIGHT" -lt "$outdated_height" ] ||
  fail "the services down show a box as tall as the version message ($GATE_HEIGHT, $outdated_height)"
grep -q 'start-up: no version read from .* (no answer)' "$log" || fail "no log line for the unreachable announcement"
pass "the services down: the connection message, not the version message"
