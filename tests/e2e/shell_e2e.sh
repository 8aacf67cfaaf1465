#!/usr/bin/env bash
# The real program: pages by their panel colours, minimise, close, and a
# first start that asks for the client folder.
. "$(dirname "$0")/lib.sh"

client='C:\测试目录\英雄联盟'
# Its first starts must find no game by themselves.
hide_demo_client
make_client "$client" >/dev/null
start_services

# A point of the content area: the lower home panel (220), the champion
# list (200) or the settings page's "Other Features" header (96).
probe() { expect_pixel "$W" 504 249 "$1 $1 $1" "$2"; }

reset_skin_folder
write_config "$client"

# A program of another Windows user holds the name, which this user
# cannot open: a start says so in a message, shows no main window, writes
# nothing and leaves once the message is dismissed.
ours="$(ls -d "$DRIVE_C"/users/*/AppData/Local | head -1)/Pimsor助手"
written() { find "$ours" "$DRIVE_C/Skin" -printf '%p %s %T@\n' 2>/dev/null | sort; }
release="$E2E_WORK/release-name"
wine "$HOLD_NAME" 'Global\PimsorHelper.SingleInstance' "Z:${release//\//\\}" >"$E2E_WORK/hold.log" 2>&1 &
holder=$!
E2E_PIDS+=("$holder")
poll 100 grep -q held "$E2E_WORK/hold.log" || fail "the name could not be held"
before=$(written)
launch
M=$(wait_window '^提示$' 100) || fail "no message while another user's program runs"
find_window '^Pimsor' >/dev/null && fail "the main window was shown while another user's program runs"
xdotool mousemove --window "$M" 20 20 key Return
wait_exit 100 || fail "a start kept running while another user's program runs"
[ "$(written)" = "$before" ] || fail "a start wrote files while another user's program runs"
touch "$release"
poll 50 bash -c "! kill -0 $holder" || fail "the name was not let go"
pass "a start while another Windows user's program runs says so and leaves"

launch
W=$(wait_window '^Pimsor') || fail "main window did not appear"
probe 220 "starts on the home page"
# The window shows the program's icon (the taskbar's and Alt+Tab's): at
# 32 pixels, the orange of the logo's mark beside the letter.
xprop -id "$W" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | /usr/bin/python3 -c '
import sys
v = [int(x) for x in sys.stdin.read().split("=", 1)[1].replace(",", " ").split()]
i = 0
while i < len(v) and (v[i], v[i + 1]) != (32, 32):
    i += 2 + v[i] * v[i + 1]
if i >= len(v):
    sys.exit("no 32 x 32 icon")
argb = v[i + 2 + 16 * 32 + 3]
a, r, g, b = argb >> 24, argb >> 16 & 255, argb >> 8 & 255, argb & 255
if a < 250 or abs(r - 230) > 12 or abs(g - 120) > 12 or abs(b - 30) > 12:
    sys.exit("pixel (3, 16) of the icon is %d %d %d alpha %d" % (r, g, b, a))' ||
  fail "the window does not show the program's icon"
pass "the window shows the program's icon"
# Exactly one menu button is lit, in its pressed picture's orange: the
# page's. The mouse rests on the content, away from the hover fades.
lit_menu() {
  xdotool mousemove --window "$W" 504 400
  screenshot "$W" "$E2E_WORK/menu.png"
  /usr/bin/python3 -c '
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
lit = [name for name, y in (("首页", 132), ("换肤", 176), ("设置", 220))
       if all(abs(a - b) <= 24 for a, b in zip(im.getpixel((19, y)), (230, 120, 30)))]
print(" ".join(lit))' "$E2E_WORK/menu.png"
}
expect_lit() {  # NAME
  local got
  for _ in $(seq 20); do
    got=$(lit_menu)
    [ "$got" = "$1" ] && { pass "only $1 is lit in the menu"; return 0; }
    sleep 0.2
  done
  fail "the menu lights '$got' on the page of $1"
}
expect_lit 首页
click "$W" 100 175; probe 200 "换肤 shows the champion list"
expect_lit 换肤
click "$W" 100 219; probe 96 "设置 shows the settings page"
expect_lit 设置
click "$W" 100 131; probe 220 "首页 shows the home page again"
expect_lit 首页
# A second start leaves at once and the running window stays.
first=$E2E_PID
launch
wait_exit 100 || fail "a second instance kept running"
E2E_PID=$first
program_running || fail "the first instance ended"
[ "$(find_window '^Pimsor')" = "$W" ] || fail "the first window is gone"
pass "a second start leaves the running program alone"
# The search box has the focus when the window is minimised.
click "$W" 100 175
click "$W" 848 94
click "$W" 861 23
# Without a window manager Wine shows a minimised window as a small bar.
window_width() { xdotool getwindowgeometry "$W" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
poll 30 bash -c "[ \$(xdotool getwindowgeometry $W | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p') -lt 918 ]" ||
  fail "minimise left the window at $(window_width) pixels wide"
pass "minimise shrinks the window to its bar"
# Alt+Return on the bar restores the window where this Wine allows it
# (wine64 without a window manager does not). Restored, the focus is on
# the minimise button: a key typed then leaves the search box empty.
xdotool mousemove --window "$W" 20 12 key alt+Return
if poll 30 bash -c "[ \$(xdotool getwindowgeometry $W | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p') -eq 918 ]"; then
  xdotool mousemove --window "$W" 504 249 key x
  sleep 0.5
  marks=$(dark_pixels "$W" 809 86 891 100)
  [ "$marks" = 0 ] || fail "a key typed after the restore reached the search box ($marks dark pixels)"
  pass "after minimise and restore the focus is off the search box"
else
  echo "skip: this Wine does not restore a minimised window without a window manager"
fi
kill "$E2E_PID"; wait_exit 50 || true

launch
W=$(wait_window '^Pimsor') || fail "main window did not appear on the second start"
click "$W" 893 22
wait_exit 50 || fail "close button did not end the program"
pass "close ends the program"

# First start: no configuration, the folder browser asks; the typed path
# is taken and written. Typed in ASCII: xdotool's on-the-fly key mapping
# loses Chinese keystrokes under Wine (the Chinese path is covered above).
typed='C:\pimsor-fixture\client'
make_client "$typed" >/dev/null
reset_skin_folder
launch
B=$(wait_window '文件夹|Folder') || fail "no folder browser on the first start"
pass "first start shows the folder browser"
type_into_browser "$typed" test -f "$DRIVE_C/Skin/ini.ini" || fail "the typed folder was not accepted"
stored=$(/usr/bin/python3 -c 'import sys; print(open(sys.argv[1],"rb").read().decode("gbk"), end="")' "$DRIVE_C/Skin/ini.ini")
[ "$stored" = "$(printf '[英雄联盟目录]\r\n目录=%s\r\n' "$typed")" ] || fail "ini.ini holds: $stored"
pass "the typed folder is stored in C:\\Skin\\ini.ini"
[ "$(cat "$DRIVE_C/Skin/请勿删除该文件，删除可能导致换肤失败.qz")" = 7 ] || fail "marker file missing"
pass "marker file written"
W=$(wait_window '^Pimsor') || fail "main window did not appear after the choice"
pass "main window shown after the choice"
kill "$E2E_PID"; wait_exit 50 || true

# A stored folder that is empty, or that lost its launcher, is no choice:
# the browser asks again. Cancelling it is a refusal, even with
# C:\TCLS\Client.exe present and C: the current drive.
mkdir -p "$DRIVE_C/TCLS"
printf 'MZ' > "$DRIVE_C/TCLS/Client.exe"
trap 'rm -rf "$DRIVE_C/TCLS"; e2e_cleanup' EXIT
ini_text() { /usr/bin/python3 -c 'import sys; print(open(sys.argv[1],"rb").read().decode("gbk"), end="")' "$DRIVE_C/Skin/ini.ini"; }
for stored in '' 'C:\pimsor-fixture\no-client'; do
  mkdir -p "$DRIVE_C/pimsor-fixture/no-client/Game"
  write_config "$stored"
  before=$(ini_text)
  cd "$DRIVE_C"
  launch
  cd - >/dev/null
  B=$(wait_window '文件夹|Folder') || fail "a stored folder '$stored' did not ask again"
  pass "a stored folder '$stored' asks again"
  xdotool mousemove --window "$B" 150 150
  xdotool key Escape
  M=$(wait_window '^提示：$' 50) || fail "a cancelled browser was not refused"
  xdotool mousemove --window "$M" 20 20
  xdotool key Return
  wait_exit 100 || fail "the program went on after a cancelled browser"
  find_window '^Pimsor' >/dev/null && fail "the main window was shown after a cancelled browser"
  [ "$(ini_text)" = "$before" ] || fail "a cancelled browser changed ini.ini: $(ini_text)"
  pass "a cancelled browser ends the program and changes nothing"
done
