#!/usr/bin/env bash
# Applying a skin on the real program against the bundled services: a
# download the host breaks and the same skin again once the host is mended,
# one cancelled by the overlay's ×, a good one, the same again after its
# package was removed from C:\Skin,
# one packed by zip from a pipe, "删除所有文件" while the game holds the
# list and then freely, and the window closed during a download.
. "$(dirname "$0")/lib.sh"

reset_skin_folder
prepare_demo_client
start_services
zips="$DEMO_CLIENT/Game/ClientZips.txt"
client_list "" > "$zips"

# The client's own 33 packages; the applied form lists one more.
expect_list() { cmp -s "$zips" <(client_list "$1"); }

launch
W=$(wait_window '^Pimsor') || fail "main window did not appear"
click "$W" 97 177                                        # 换肤
xdotool mousemove --window "$W" 538 160 click --repeat 2 --delay 80 1   # 九尾妖狐 (Ahri)
sleep 1

thumbnail() { click "$W" $((193 + $1 + 34)) 554; }   # by the thumbnail's left edge
use_skin() { click "$W" 834 596; }

# Skin 2: the host refuses one part of the download on every try.
thumbnail 139
use_skin
# Once that part has failed every try, the partial file must go away.
poll 300 grep -q '"path": "/files/Ahri2.zip", "range": "bytes=' "$SERVICES_LOG" || fail "the broken download never started"
no_partial() { [ ! -e "$DRIVE_C/Skin/Ahri2.zip.part" ]; }
poll 300 no_partial || fail "a broken download left its partial file"
sleep 1
[ ! -e "$DRIVE_C/Skin/Ahri2.zip" ] || fail "a broken download left a package"
expect_list "" || fail "a broken download changed the client's list"
pass "a broken download leaves no package and the list unchanged"
click "$W" 578 253                                       # the overlay's ×

# Skin 3 takes a few seconds: the × during its download stops it, deletes
# the partial file and closes the overlay (the next clicks get through).
partial="$DRIVE_C/Skin/Ahri3.zip.part"
gone() { [ ! -e "$1" ]; }
thumbnail 208
use_skin
poll 300 test -s "$partial" || fail "the slow download never began"
sleep 1
click "$W" 578 253                                       # the overlay's ×
poll 50 gone "$partial" || fail "the cancelled download left its partial file"
sleep 1
[ ! -e "$DRIVE_C/Skin/Ahri3.zip" ] || fail "a cancelled download left a package"
expect_list "" || fail "a cancelled download changed the client's list"
pass "the × cancels a download and deletes its partial file"
sleep 1   # "已取消" stays a moment

# Skin 3 again: downloaded, listed, the same bytes as the host's.
use_skin
poll 300 expect_list 'C:\Skin\Ahri3.zip' || fail "ClientZips.txt does not list C:\\Skin\\Ahri3.zip"
cmp -s "$DRIVE_C/Skin/Ahri3.zip" "$PIMSOR_BUILD/demo-services/packages/Ahri3.zip" || fail "the package differs from the host's"
pass "skin 3 is downloaded intact and listed"
sleep 3   # the overlay closes by itself

# Its package removed from C:\Skin and the skin used again: the share is
# resolved once more in this run, and the package downloaded again.
rm -f "$DRIVE_C/Skin/Ahri3.zip"
use_skin
poll 300 test -s "$DRIVE_C/Skin/Ahri3.zip" || fail "a package removed from C:\Skin was not downloaded again"
poll 300 expect_list 'C:\Skin\Ahri3.zip' || fail "the package downloaded again is not listed"
cmp -s "$DRIVE_C/Skin/Ahri3.zip" "$PIMSOR_BUILD/demo-services/packages/Ahri3.zip" || fail "the package downloaded again differs from the host's"
pass "a package removed from C:\Skin is downloaded again when used"
sleep 3

# The host is mended (it refused four requests only): skin 2, used again
# in the same run, resolves its share again, downloads and is listed. (Not
# before skin 3's cancel: its connections, kept alive, are not held to
# skin 3's rate.)
thumbnail 139
use_skin
poll 300 expect_list 'C:\Skin\Ahri2.zip' || fail "the skin whose download failed was not listed on its second use"
cmp -s "$DRIVE_C/Skin/Ahri2.zip" "$PIMSOR_BUILD/demo-services/packages/Ahri2.zip" || fail "the second download differs from the host's"
pass "a skin whose download failed downloads when used again in the same run"
sleep 3   # the overlay closes by itself

# Skin 5 was packed by zip from a pipe: ZIP64 fields, and valid.
piped="$PIMSOR_BUILD/demo-services/packages/Ahri5.zip"
[ "$(od -An -tx4 -j18 -N4 "$piped" | tr -d ' ')" = ffffffff ] || fail "Ahri5.zip is not packed from a pipe"
thumbnail 346
use_skin
poll 300 expect_list 'C:\Skin\Ahri5.zip' || fail "ClientZips.txt does not list the piped package"
cmp -s "$DRIVE_C/Skin/Ahri5.zip" "$piped" || fail "the piped package differs from the host's"
pass "a package packed by zip from a pipe is downloaded and listed"
sleep 3

# 删除所有文件 asks first: No (also what Enter answers) changes nothing.
skin_files() { find "$DRIVE_C/Skin" -type f -printf '%P %s\n' | sort; }
files_before=$(skin_files)
click "$W" 97 219                                        # 设置
click "$W" 641 151                                       # 删除所有文件
M=$(wait_window '^提示$' 50) || fail "no question after 删除所有文件"
xdotool mousemove --window "$M" 20 20 key Return
sleep 1
find_window '^提示$' >/dev/null && fail "the question stayed after No"
expect_list 'C:\Skin\Ahri5.zip' || fail "删除所有文件 answered No changed ClientZips.txt"
[ "$(skin_files)" = "$files_before" ] || fail "删除所有文件 answered No changed C:\Skin"
pass "删除所有文件 answered No leaves the list and C:\Skin as they were"

failure_log="$DRIVE_C/users/$(whoami)/AppData/Local/Pimsor助手/pimsor.log"
message_width() {  # WINDOW
  xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'
}

# Yes while the game holds ClientZips.txt open without delete sharing: the
# list cannot be replaced, so nothing is deleted, and the message says
# what to do.
release="$E2E_WORK/release"
logged=$(cat "$failure_log" 2>/dev/null | wc -l)
wine "$HOLD_OPEN" 'C:\英雄联盟\Game\ClientZips.txt' "Z:${release//\//\\}" >"$E2E_WORK/hold.log" 2>&1 &
holder=$!
E2E_PIDS+=("$holder")
poll 100 grep -q held "$E2E_WORK/hold.log" || fail "the list could not be held open"
click "$W" 641 151                                       # 删除所有文件
M=$(wait_window '^提示$' 50) || fail "no question after 删除所有文件"
xdotool mousemove --window "$M" 20 20 key y
sleep 1
M=$(wait_window '^提示$' 50) || fail "no message after 删除所有文件 with the list held"
held_width=$(message_width "$M")
xdotool mousemove --window "$M" 20 20 key Return
tail -n +$((logged + 1)) "$failure_log" |
  grep -q 'restore: C:\\英雄联盟\\Game\\ClientZips.txt not written; nothing deleted' ||
  fail "the log does not say why the restore failed"
poll 30 bash -c "! xdotool search --onlyvisible --name '^提示$' | grep -q ." || fail "the message box stayed"
expect_list 'C:\Skin\Ahri5.zip' || fail "a held list was changed"
[ "$(skin_files)" = "$files_before" ] || fail "C:\Skin changed while the list names a package"
pass "删除所有文件 with the list held deletes nothing and says why"
touch "$release"
poll 50 bash -c "! kill -0 $holder" || fail "the list was not let go"

# Yes: the defaults, C:\Skin gone, the message dismissed.
click "$W" 641 151                                       # 删除所有文件
M=$(wait_window '^提示$' 50) || fail "no question after 删除所有文件"
xdotool mousemove --window "$M" 20 20 key y
sleep 1
M=$(wait_window '^提示$' 50) || fail "no message after 删除所有文件"
# The held list's message names its cause and what to do, in a box far
# wider than that of "英雄联盟变成了新的一样" (286 against 151 px here).
[ "$held_width" -gt $(( $(message_width "$M") + 80 )) ] ||
  fail "the held list's message ($held_width px wide) is no longer than the plain one"
xdotool key Return
poll 50 expect_list '' || fail "ClientZips.txt is not the default list"
[ ! -e "$DRIVE_C/Skin" ] || fail "C:\\Skin is still there"
pass "删除所有文件 restores the defaults and deletes C:\\Skin"
poll 30 bash -c "! xdotool search --onlyvisible --name '^提示$' | grep -q ." || fail "the message box stayed"
pass "the message box is dismissed"

# Closing during a download: Alt+F4 reaches the window under the overlay;
# the download stops, its partial file goes, the list stays the defaults,
# and the process ends within 10 s.
click "$W" 97 177                                        # 换肤
xdotool mousemove --window "$W" 538 160 click --repeat 2 --delay 80 1   # 九尾妖狐
sleep 1
thumbnail 208
use_skin
poll 300 test -s "$partial" || fail "the slow download never began before closing"
sleep 1
xdotool mousemove --window "$W" 460 300 key alt+F4
wait_exit 100 || fail "the program did not end within 10 s of Alt+F4 during a download"
gone "$partial" || fail "closing during a download left its partial file"
expect_list '' || fail "closing during a download changed ClientZips.txt"
pass "closing during a download stops it, deletes the partial file and ends the program"
