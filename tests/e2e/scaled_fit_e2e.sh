#!/usr/bin/env bash
# The real program at 150 % on a 1280 x 1024 screen, where the window at
# 150 % (1377 x 941) does not fit: it takes the largest scale that does and
# opens inside the screen, its logo, menu and close button on it and
# answering at their scaled places.
E2E_LOGPIXELS=144
. "$(dirname "$0")/lib.sh"
. "$E2E_SRC/scripts/display.sh"
PIMSOR_USE_DISPLAY=0 PIMSOR_SCREEN=1280x1024x24 start_display
trap 'e2e_cleanup; wineserver -k 2>/dev/null || true; stop_display' EXIT

reset_skin_folder
prepare_demo_client
start_services
launch
W=$(wait_window '^Pimsor') || fail "main window did not appear"

eval "$(xdotool getwindowgeometry --shell "$W")"   # X Y WIDTH HEIGHT
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 1024 ] ||
  fail "the ${WIDTH} x ${HEIGHT} window at $X,$Y leaves the 1280 x 1024 screen"
pass "the ${WIDTH} x ${HEIGHT} window at $X,$Y lies inside the 1280 x 1024 screen"
# Scaled as far as fits, not dropped to 100 %: the design's 918 x 627 at
# 133 DPI, the largest that fits 1280 pixels.
[ "$WIDTH" = 1272 ] && [ "$HEIGHT" = 869 ] || fail "the window is $WIDTH x $HEIGHT, not 1272 x 869"
pass "the window takes the largest scale that fits"

# A design place (the 96-DPI tests' coordinates) on the window at 133 DPI.
at() { echo $((($1 * 133 + 48) / 96)) $((($2 * 133 + 48) / 96)); }

expect_pixel "$W" $(at 400 200) "255 255 255" "the home page shows its white panel"
click "$W" $(at 97 219)                                   # 设置
expect_pixel "$W" $(at 400 200) "200 200 200" "a click on the scaled 设置 shows the settings page"
click "$W" $(at 97 177)                                   # 换肤
expect_pixel "$W" $(at 400 90) "96 96 96" "a click on the scaled 换肤 shows the champion page's header"
mkdir -p "$PIMSOR_BUILD/screenshots"
screenshot "$W" "$PIMSOR_BUILD/screenshots/fit-1280x1024-150.png"
click "$W" $(at 893 22)                                   # 关闭, at the window's top right
wait_exit 100 || fail "a click on the close button did not end the program"
pass "the close button lies on the screen and closes the program"
