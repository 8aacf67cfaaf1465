#!/usr/bin/env bash
# The skin in use on the real program: a game update that rewrote the
# client's list is noticed at start and undone by 重新使用; after an apply
# the "使用中" mark stands on the thumbnail of the skin in use.
. "$(dirname "$0")/lib.sh"

reset_skin_folder
prepare_demo_client
start_services
zips="$DEMO_CLIENT/Game/ClientZips.txt"

expect_list() { cmp -s "$zips" <(client_list "$1"); }
recorded() {
  /usr/bin/python3 -c 'import sys, configparser; c = configparser.ConfigParser(); c.read_string(open(sys.argv[1], "rb").read().decode("gbk")); print(c.get("皮肤", "使用", fallback=""))' \
    "$DRIVE_C/Skin/ini.ini"
}

ACCENT="230 120 30"     # the 重新使用 button
NOTICE="170 30 30"      # the notice's text
# Places in the window: the home page's upper panel lies at 205, 90, the
# skin view at 193, 113.
button_shows() { [ "$(pixels_like "$W" 738 160 858 200 "$ACCENT")" -gt 2000 ]; }
notice_shows() { [ "$(pixels_like "$W" 240 143 730 217 "$NOTICE")" -gt 50 ]; }
advert_shows() { [ "$(pixel "$W" 245 148)" = "255 255 255" ]; }

# A game update put the client's list back to its defaults; Ahri's skin 3
# was applied before, and its package is still there.
mkdir -p "$DRIVE_C/Skin"
cp "$PIMSOR_BUILD/demo-services/packages/Ahri3.zip" "$DRIVE_C/Skin/Ahri3.zip"
/usr/bin/python3 -c 'import sys; f = open(sys.argv[1], "ab"); f.write("[皮肤]\r\n使用=Ahri3\r\n".encode("gbk"))' \
  "$DRIVE_C/Skin/ini.ini"
client_list "" > "$zips"

launch
W=$(wait_window '^Pimsor') || fail "main window did not appear"
xdotool mousemove --window "$W" 60 30   # the pointer away from the buttons
poll 100 notice_shows || fail "no notice that the update undid the skin"
poll 50 button_shows || fail "no 重新使用 button beside the notice"
advert_shows && fail "the advert box stays over the notice"
pass "the notice and 重新使用 show in the advert box's place"

click "$W" 798 180                                       # 重新使用
poll 50 expect_list 'C:\Skin\Ahri3.zip' || fail "重新使用 did not list C:\\Skin\\Ahri3.zip"
[ "$(recorded)" = "Ahri3" ] || fail "ini.ini records '$(recorded)', not Ahri3"
grep -q '/files/Ahri3.zip' "$SERVICES_LOG" && fail "重新使用 downloaded the package again"
pass "重新使用 writes the applied form with no download"
xdotool mousemove --window "$W" 60 30
poll 80 advert_shows || fail "the advert box did not come back"
notice_shows && fail "the notice stayed after 重新使用"
button_shows && fail "重新使用 stayed after it was used"
pass "the notice gives way to the advert box again"

# The skin view: Ahri's skin 3 is in use, so the mark stands on her fourth
# thumbnail; an apply of her skin 1 moves it to the second.
click "$W" 97 177                                        # 换肤
xdotool mousemove --window "$W" 538 160 click --repeat 2 --delay 80 1   # 九尾妖狐 (Ahri)
sleep 1
poll 50 mark_over 208 || fail "no 使用中 mark on the thumbnail of skin 3 (marks over: $(marks_shown))"
[ "$(marks_shown)" = "208" ] || fail "使用中 marks over the thumbnails at $(marks_shown)"
pass "the 使用中 mark stands on the thumbnail of the skin in use"

click "$W" $((193 + 70 + 34)) 554                        # skin 1
click "$W" 834 596                                       # 使用皮肤
poll 300 expect_list 'C:\Skin\Ahri1.zip' || fail "skin 1 was not listed"
xdotool mousemove --window "$W" 60 30
sleep 3   # the overlay closes by itself
poll 50 mark_over 70 || fail "no 使用中 mark on skin 1's thumbnail after its apply (marks over: $(marks_shown))"
[ "$(marks_shown)" = "70" ] || fail "使用中 marks over the thumbnails at $(marks_shown) after the apply"
[ "$(recorded)" = "Ahri1" ] || fail "ini.ini records '$(recorded)', not Ahri1"
pass "after an apply the mark moves to the applied skin's thumbnail"

xdotool mousemove --window "$W" 460 300 key alt+F4
wait_exit 100 || fail "the program did not end"
