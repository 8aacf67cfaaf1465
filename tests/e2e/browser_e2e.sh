#!/usr/bin/env bash
# The champion browser on the real window: open a champion, pick a skin by
# its thumbnail, search by caption; a stray click on an empty thumbnail and
# Enter in the skin view change nothing.
. "$(dirname "$0")/lib.sh"

reset_skin_folder
prepare_demo_client
start_services
launch
W=$(wait_window '^Pimsor') || fail "main window did not appear"

# The fixture's flat colour of a picture, as "r g b".
colour() { /usr/bin/python3 "$E2E_SRC/tools/make_fixture_client.py" --colour "$1" "$2" "$3"; }
# Near the fixture colour: JPEG shifts it a little.
expect_colour() {  # X Y "R G B" WHAT
  local got
  for _ in $(seq 30); do
    got=$(pixel "$W" "$1" "$2")
    if /usr/bin/python3 -c 'import sys; a=list(map(int,sys.argv[1].split())); b=list(map(int,sys.argv[2].split())); sys.exit(0 if all(abs(x-y)<=8 for x,y in zip(a,b)) else 1)' "$got" "$3"; then
      pass "$4"; return 0
    fi
    sleep 0.2
  done
  fail "$4: pixel ($1,$2) is $got, expected about $3"
}

click "$W" 97 177  # 换肤
# Ahri is the fourth item of the first row; a double-click opens her.
xdotool mousemove --window "$W" 538 160 click --repeat 2 --delay 80 1
expect_colour 874 494 "$(colour Ahri splash 0)" "double-click opens Ahri with her default splash"

# Before any click: the demo catalogue has her skins 1, 2, 3, 5, 7 and 10, so
# the fifth thumbnail (skin 4) carries the "未收录" band at its foot and the
# second (skin 1) does not.
expect_pixel "$W" $((193 + 277 + 4)) 598 "70 70 70" "a skin without a catalogue entry is marked before any click"
[ "$(pixel "$W" $((193 + 70 + 4)) 598)" != "70 70 70" ] || fail "a skin in the catalogue is marked"
pass "a skin in the catalogue is not marked"

# Her 15 portraits take three pages; the 15th skin is on page 3, alone.
indicator_text() { dark_pixels "$W" 684 554 774 572; }
[ "$(indicator_text)" -gt 10 ] || fail "no page indicator beside the page buttons"
click "$W" 709 606   # 下一页
click "$W" 709 606   # 下一页
expect_colour 874 494 "$(colour Ahri splash 14)" "下一页 twice reaches page 3, whose first skin is her 15th"
click "$W" $((193 + 34)) 554
expect_colour 874 494 "$(colour Ahri splash 14)" "the 15th skin is selected on page 3"
[ "$(indicator_text)" -gt 10 ] || fail "no page indicator on page 3"
mkdir -p "$PIMSOR_BUILD/screenshots"
screenshot "$W" "$PIMSOR_BUILD/screenshots/skin-view-page-3.png"
click "$W" 709 586   # 上一页
expect_colour 874 494 "$(colour Ahri splash 7)" "上一页 from page 3 shows page 2 and selects its first skin"
click "$W" 709 586   # 上一页

# Thumbnail 3 stands for skin 2.
click "$W" $((193 + 139 + 34)) 554
expect_colour 874 494 "$(colour Ahri splash 2)" "thumbnail 3 shows splash 2"

# Back to the list; search and open what the search finds with Enter in
# the box. A player gets Chinese text into the box in one piece, pasted or
# committed by an input method, so it is pasted here.
paste_search() {  # TEXT
  click "$W" 97 177
  printf '%s' "$1" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  sleep 1   # Wine takes the clipboard over from X
  click "$W" 848 94
  xdotool key ctrl+v
  sleep 0.5
  xdotool key Return
}
paste_search '德玛西亚'
expect_colour 874 494 "$(colour Garen splash 0)" "pasting 德玛西亚 into the search box and Enter opens 德玛西亚之力 (Garen)"

# Latin letters typed one by one: the focus stays in the box, so each
# reaches it, and Enter opens her.
click "$W" 97 177
click "$W" 848 94
xdotool type --delay 60 'Ahri'
sleep 0.3
xdotool key Return
expect_colour 874 494 "$(colour Ahri splash 0)" "typing Ahri into the search box and Enter opens 九尾妖狐"

# A text that finds nobody says so beside the box and opens nothing.
click "$W" 97 177
click "$W" 848 94
xdotool type --delay 60 'qq'
sleep 0.5
screenshot "$W" "$E2E_WORK/notice.png"
# The line's warm text on the header's grey.
notice=$(/usr/bin/python3 -c 'import sys; from PIL import Image; im=Image.open(sys.argv[1]).convert("RGB"); print(sum(1 for x in range(640,740) for y in range(85,103) if im.getpixel((x,y))[0] > 200 and im.getpixel((x,y))[2] < 160))' "$E2E_WORK/notice.png")
[ "$notice" -gt 20 ] || fail "no 未找到该英雄 beside the search box ($notice pixels)"
xdotool key Return
expect_pixel "$W" 874 494 "200 200 200" "a search that finds nobody says 未找到该英雄, and Enter opens nothing"
xdotool key BackSpace BackSpace

# Thumbnail k (1 to 7) in window coordinates.
thumb_x() { echo $((193 + ($1 - 1) * 69 + 34)); }
# List items stand six to a row, 97 pixels apart: double-click item N.
open_item() {
  click "$W" 97 177
  xdotool mousemove --window "$W" $((247 + $1 % 6 * 97)) $((160 + $1 / 6 * 97)) click --repeat 2 --delay 80 1
}

# 牛头酋长 (Alistar) has one skin. Enter once the skin view shows opens
# nothing else (the list's first item, 暗裔剑魔, has no pictures).
open_item 5
expect_colour 874 494 "$(colour Alistar splash 0)" "double-click opens Alistar"
xdotool key Return
sleep 1
expect_colour 874 494 "$(colour Alistar splash 0)" "Enter in the skin view keeps Alistar"
# A stray click on his empty second slot, then 寒冰射手 (Ashe, nine skins):
# her second thumbnail still selects skin 1.
click "$W" "$(thumb_x 2)" 554
expect_colour 874 494 "$(colour Alistar splash 0)" "a click on an empty slot changes nothing"
open_item 8
expect_colour 874 494 "$(colour Ashe splash 0)" "double-click opens Ashe"
click "$W" "$(thumb_x 2)" 554
expect_colour 874 494 "$(colour Ashe splash 1)" "after a click on an empty slot, the slot still selects skin 1"

# 阿狸, the name players say, pasted: her skin view.
paste_search '阿狸'
expect_colour 874 494 "$(colour Ahri splash 0)" "pasting 阿狸 into the search box and Enter opens 九尾妖狐"

# The empty box says what it searches: grey text across it, inside its
# border, not cut off in its middle.
click "$W" 97 177
grey_in() {  # X0 X1: grey pixels of the box's inside between them
  screenshot "$W" "$E2E_WORK/hint.png"
  /usr/bin/python3 -c 'import sys; from PIL import Image; im=Image.open(sys.argv[1]).convert("L"); x0,x1=map(int,sys.argv[2:]); print(sum(1 for x in range(x0,x1) for y in range(87,101) if 60 <= im.getpixel((x,y)) <= 225))' "$E2E_WORK/hint.png" "$1" "$2"
}
left=$(grey_in 746 819) right=$(grey_in 819 892)
[ "$left" -gt 30 ] && [ "$right" -gt 30 ] || fail "the empty search box shows no whole hint ($left, $right grey pixels in its halves)"
screenshot "$W" "$PIMSOR_BUILD/screenshots/search-hint.png"
pass "the empty search box shows its hint"

# Pinyin typed letter by letter, in full or by initials: each selects its
# champion as it is typed, and Enter opens it. "ali" would find 牛头酋长
# (阿利斯塔, Alistar) by the start of its name, were 阿狸's whole pinyin not first.
type_search() {  # TEXT
  click "$W" 97 177
  click "$W" 848 94
  xdotool type --delay 60 "$1"
  sleep 0.3
  xdotool key Return
}
type_search 'ali'
expect_colour 874 494 "$(colour Ahri splash 0)" "typing ali selects 九尾妖狐 (阿狸), and Enter opens her"
type_search 'dmxy'
expect_colour 874 494 "$(colour Garen splash 0)" "typing dmxy selects 德玛西亚之力, and Enter opens him"
type_search 'jwyh'
expect_colour 874 494 "$(colour Ahri splash 0)" "typing jwyh selects 九尾妖狐, and Enter opens her"
