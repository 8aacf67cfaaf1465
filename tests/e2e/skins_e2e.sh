#!/usr/bin/env bash
# A skin for every champion on the real program: skins of two champions
# listed together and each marked in its own view; a game update that
# undid both, and one 重新使用 that brings both back; a champion's skin 0
# that removes its line alone; a package that shares an entry with
# another champion's and replaces it; 删除所有文件.
. "$(dirname "$0")/lib.sh"

reset_skin_folder
prepare_demo_client
start_services
zips="$DEMO_CLIENT/Game/ClientZips.txt"
packages="$PIMSOR_BUILD/demo-services/packages"
client_list "" > "$zips"
# Packages already in C:\Skin are listed without a download.
cp "$packages/Ahri3.zip" "$packages/Annie2.zip" "$DRIVE_C/Skin/"

expect_list() { cmp -s "$zips" <(client_list "$@"); }
recorded() {
  /usr/bin/python3 -c 'import sys, configparser; c = configparser.ConfigParser(); c.read_string(open(sys.argv[1], "rb").read().decode("gbk")); print(c.get("皮肤", "使用", fallback=""))' \
    "$DRIVE_C/Skin/ini.ini"
}
champion_list() { click "$W" 97 177; }                   # 换肤
open_champion() {  # index in the champion table
  xdotool mousemove --window "$W" $((247 + $1 % 6 * 97)) $((160 + $1 / 6 * 97)) click --repeat 2 --delay 80 1
  sleep 1
}
AHRI=3 ANNIE=7
thumbnail() { click "$W" $((193 + $1 + 34)) 554; }       # by the thumbnail's left edge
use_skin() { click "$W" 834 596; }
overlay_closes() { xdotool mousemove --window "$W" 60 30; sleep 3; }

launch
W=$(wait_window '^Pimsor') || fail "main window did not appear"

champion_list; open_champion $AHRI; thumbnail 208; use_skin     # Ahri's skin 3
poll 100 expect_list 'C:\Skin\Ahri3.zip' || fail "Ahri's skin 3 was not listed"
overlay_closes
champion_list; open_champion $ANNIE; thumbnail 139; use_skin    # Annie's skin 2
poll 100 expect_list 'C:\Skin\Ahri3.zip' 'C:\Skin\Annie2.zip' || fail "Annie's skin 2 did not join Ahri's skin 3"
[ "$(recorded)" = "Ahri3,Annie2" ] || fail "ini.ini records '$(recorded)', not Ahri3,Annie2"
overlay_closes
poll 50 mark_over 139 || fail "no 使用中 mark on Annie's skin 2 (marks over: $(marks_shown))"
[ "$(marks_shown)" = "139" ] || fail "使用中 marks over $(marks_shown) in Annie's view"
champion_list; open_champion $AHRI
poll 50 mark_over 208 || fail "no 使用中 mark on Ahri's skin 3 (marks over: $(marks_shown))"
[ "$(marks_shown)" = "208" ] || fail "使用中 marks over $(marks_shown) in Ahri's view"
pass "skins of two champions are listed together, each marked in its own view"

# A game update puts the list back to the client's defaults.
xdotool mousemove --window "$W" 460 300 key alt+F4
wait_exit 100 || fail "the program did not end"
client_list "" > "$zips"
ACCENT="230 120 30"     # the 重新使用 button
NOTICE="170 30 30"      # the notice's text
button_shows() { [ "$(pixels_like "$W" 738 160 858 200 "$ACCENT")" -gt 2000 ]; }
notice_shows() { [ "$(pixels_like "$W" 240 143 730 217 "$NOTICE")" -gt 50 ]; }
launch
W=$(wait_window '^Pimsor') || fail "main window did not appear again"
xdotool mousemove --window "$W" 60 30
poll 100 notice_shows || fail "no notice that the update undid two skins"
poll 50 button_shows || fail "no 重新使用 beside the notice"
click "$W" 798 180                                       # 重新使用
poll 100 expect_list 'C:\Skin\Ahri3.zip' 'C:\Skin\Annie2.zip' || fail "重新使用 did not bring both skins back"
grep -q '/files/Ahri3.zip\|/files/Annie2.zip' "$SERVICES_LOG" && fail "重新使用 downloaded a package"
overlay_closes
notice_shows && fail "the notice stayed after 重新使用"
pass "after an update one 重新使用 lists both skins again"

champion_list; open_champion $AHRI; thumbnail 1; use_skin       # Ahri's skin 0
poll 50 expect_list 'C:\Skin\Annie2.zip' || fail "Ahri's skin 0 did not leave Annie's line alone"
[ -e "$DRIVE_C/Skin/Ahri3.zip" ] || fail "Ahri's skin 0 deleted her package"
pass "a champion's skin 0 removes only that champion's line"
overlay_closes

# Ahri's skin 1 shares an entry with Annie's package (letter case and
# slashes aside): it takes Annie's place, and the status says so on a
# second line.
/usr/bin/python3 - "$DRIVE_C/Skin/Ahri1.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("Ahri1/data.bin", b"ahri" * 1000)
    z.writestr("annie2\\README.TXT", b"the same file as Annie's")
PY
# The vertical extent of the status text's dark pixels.
status_height() {
  local f="$E2E_WORK/status.png"
  screenshot "$W" "$f"
  /usr/bin/python3 -c '
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("L")
rows = [y for y in range(282, 327) if any(im.getpixel((x, y)) < 128 for x in range(343, 572))]
print(rows[-1] - rows[0] + 1 if rows else 0)' "$f"
}
champion_list; open_champion $AHRI; thumbnail 70; use_skin      # Ahri's skin 1
poll 50 expect_list 'C:\Skin\Ahri1.zip' || fail "the overlapping package did not replace Annie's"
[ "$(status_height)" -gt 20 ] || fail "the status names no displaced skin (text $(status_height) px high)"
[ "$(recorded)" = "Ahri1" ] || fail "ini.ini records '$(recorded)', not Ahri1"
pass "a package that shares an entry replaces the other champion's, and the status says so"
overlay_closes

click "$W" 97 219                                        # 设置
click "$W" 641 151                                       # 删除所有文件
M=$(wait_window '^提示$' 50) || fail "no question after 删除所有文件"
xdotool mousemove --window "$M" 20 20 key y               # Yes
sleep 1
wait_window '^提示$' 50 >/dev/null || fail "no message after 删除所有文件"
xdotool key Return
poll 50 expect_list '' || fail "删除所有文件 left more than the client's own lines"
pass "删除所有文件 leaves the client's own lines only"

xdotool mousemove --window "$W" 460 300 key alt+F4
wait_exit 100 || fail "the program did not end"
