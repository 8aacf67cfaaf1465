#!/usr/bin/env bash
# The real program at 150 % display scaling: a prefix of its own with
# LogPixels 144 (scripts/setup makes it) on a screen large enough for the
# scaled window. Every place of the 96-DPI tests is here 1.5 times as far.
E2E_LOGPIXELS=144
. "$(dirname "$0")/lib.sh"
. "$E2E_SRC/scripts/display.sh"
PIMSOR_USE_DISPLAY=0 PIMSOR_SCREEN=1920x1200x24 start_display
trap 'e2e_cleanup; wineserver -k 2>/dev/null || true; stop_display' EXIT

reset_skin_folder
prepare_demo_client
start_services
launch
W=$(wait_window '^Pimsor') || fail "main window did not appear"

# A design place (the 96-DPI tests' coordinates) on the scaled window.
at() { echo $((($1 * 3 + 1) / 2)) $((($2 * 3 + 1) / 2)); }

size=$(xdotool getwindowgeometry "$W" | sed -n 's/.*Geometry: //p')
case "$size" in
  1377x940 | 1377x941) pass "the main window is $size at 150 %" ;;
  *) fail "the main window is $size at 150 %, not 1377 x 940 or 941" ;;
esac

colour() { /usr/bin/python3 "$E2E_SRC/tools/make_fixture_client.py" --colour "$1" "$2" "$3"; }
near() {  # "R G B" "R G B" TOLERANCE
  /usr/bin/python3 -c 'import sys; a=list(map(int,sys.argv[1].split())); b=list(map(int,sys.argv[2].split())); sys.exit(0 if all(abs(x-y)<=int(sys.argv[3]) for x,y in zip(a,b)) else 1)' "$1" "$2" "$3"
}
expect_near() {  # X Y "R G B" WHAT (design places)
  local got
  for _ in $(seq 30); do
    got=$(pixel "$W" $(at "$1" "$2"))
    if near "$got" "$3" 8; then pass "$4"; return 0; fi
    sleep 0.2
  done
  fail "$4: pixel at design ($1,$2) is $got, expected about $3"
}

expect_pixel "$W" $(at 400 200) "255 255 255" "the home page shows its white panel"
click "$W" $(at 97 219)                                   # 设置
expect_pixel "$W" $(at 400 200) "200 200 200" "a click on the scaled 设置 shows the settings page"
click "$W" $(at 97 177)                                   # 换肤
expect_pixel "$W" $(at 400 90) "96 96 96" "a click on the scaled 换肤 shows the champion page's header"
xdotool mousemove --window "$W" $(at 538 160) click --repeat 2 --delay 80 1   # 九尾妖狐 (Ahri)
expect_near 874 494 "$(colour Ahri splash 0)" "a double-click at the scaled place opens Ahri"
click "$W" $(at $((193 + 139 + 34)) 554)                  # thumbnail 3: skin 2
expect_near 874 494 "$(colour Ahri splash 2)" "the scaled thumbnail 3 shows splash 2"
expect_near $((193 + 277 + 4)) 598 "70 70 70" "the 未收录 band lies at the foot of the scaled fifth thumbnail"
mkdir -p "$PIMSOR_BUILD/screenshots"
sleep 0.5
screenshot "$W" "$PIMSOR_BUILD/screenshots/skin-view-150.png"

# The overlay's backdrop is the whole window, blurred, at its real size:
# the preview's colour and the orange of 使用皮肤 lie where they lay.
click "$W" $(at 834 596)                                  # 使用皮肤
sleep 1
expect_near 874 494 "$(colour Ahri splash 2)" "the blurred backdrop keeps the preview where it was"
got=$(pixel "$W" $(at 834 596))
/usr/bin/python3 -c 'import sys; r,g,b=map(int,sys.argv[1].split()); sys.exit(0 if r>150 and r-b>60 else 1)' "$got" ||
  fail "the blurred backdrop shows no 使用皮肤 under its place: $got"
pass "the blurred backdrop covers the whole window at its real pixels"
