#!/usr/bin/env bash
# What the player and the client own is never changed on a guess, on the
# real program: the client's list is backed up before its first change,
# keeps every line the program does not own byte for byte, is left alone
# while it cannot be read, and loses the program's line even after 浏览
# chose another client; the player's own files in C:\Skin stay.
. "$(dirname "$0")/lib.sh"

reset_skin_folder
prepare_demo_client
start_services
zips="$DEMO_CLIENT/Game/ClientZips.txt"
local_data="$DRIVE_C/users/$(whoami)/AppData/Local/Pimsor助手"
failure_log="$local_data/pimsor.log"
rm -rf "$local_data/backup"

# LF line breaks, a blank line, a name with a trailing dot, a line of the
# player's own in C:\Skin spelt with "\\?\", and a final LF.
original=$'Azir.zip\n\nKaisa.zip.\n\\\\?\\C:\\Skin\\Mine.zip\n'
printf '%s' "$original" > "$zips"
mkdir -p "$DRIVE_C/Skin/custom"
printf 'mine' > "$DRIVE_C/Skin/Mine.zip"
printf 'mine too' > "$DRIVE_C/Skin/custom/mine.zip"
holds() { cmp -s "$1" <(printf '%s' "$2"); }  # FILE BYTES

launch
W=$(wait_window '^Pimsor') || fail "main window did not appear"
thumbnail() { click "$W" $((193 + $1 + 34)) 554; }   # by the thumbnail's left edge
use_skin() { click "$W" 834 596; }
restore() {  # answers the question with Yes; the message box's id
  click "$W" 97 219                                      # 设置
  click "$W" 641 151                                     # 删除所有文件
  local M
  M=$(wait_window '^提示$' 50) || fail "no question after 删除所有文件"
  xdotool mousemove --window "$M" 20 20 key y
  sleep 1
  wait_window '^提示$' 50 || fail "no message after 删除所有文件"
}
dismiss() { xdotool mousemove --window "$1" 20 20 key Return; poll 30 bash -c "! xdotool search --onlyvisible --name '^提示$' | grep -q ."; }
message_width() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
logged_since() { tail -n +$(($1 + 1)) "$failure_log" 2>/dev/null; }

# 九尾妖狐's skin 3: the list gains one line in its own breaks, and a copy
# of the list as it was lies in the backup folder.
click "$W" 97 177                                        # 换肤
xdotool mousemove --window "$W" 538 160 click --repeat 2 --delay 80 1   # 九尾妖狐
sleep 1
thumbnail 208
use_skin
applied="$original"$'C:\\Skin\\Ahri3.zip\n'
poll 300 holds "$zips" "$applied" || fail "the list after 使用皮肤 is: $(cat -A "$zips")"
pass "使用皮肤 adds one line and keeps every other byte of the list"
backups=("$local_data"/backup/*)
[ ${#backups[@]} = 1 ] && [ -f "${backups[0]}" ] || fail "no single backup of the list: ${backups[*]}"
holds "${backups[0]}" "$original" || fail "the backup is not the list as it was"
grep -q 'backed up as backup' "$failure_log" || fail "the log does not say where the backup went"
pass "the list was backed up as it was before its first change"
sleep 3   # the overlay closes by itself

# The list held open without read sharing: nothing is written or deleted.
release="$E2E_WORK/release"
logged=$(cat "$failure_log" | wc -l)
wine "$HOLD_OPEN" 'C:\英雄联盟\Game\ClientZips.txt' "Z:${release//\//\\}" exclusive >"$E2E_WORK/hold.log" 2>&1 &
holder=$!
E2E_PIDS+=("$holder")
poll 100 grep -q held "$E2E_WORK/hold.log" || fail "the list could not be held open"
M=$(restore)
refused_width=$(message_width "$M")
dismiss "$M"
logged_since "$logged" | grep -q 'ClientZips.txt not written; nothing deleted' || fail "the log does not say the restore was refused"
touch "$release"
poll 50 bash -c "! kill -0 $holder" || fail "the list was not let go"
holds "$zips" "$applied" || fail "an unreadable list was changed"
[ -f "$DRIVE_C/Skin/Ahri3.zip" ] || fail "a package was deleted while the list could not be read"
pass "a list that cannot be read is refused and nothing changes"

# 浏览 to a second client; 删除所有文件 then takes the line out of the first
# client's list too, deletes the package, and keeps the player's files.
second='C:\pimsor-fixture\record-second'
second_unix="$DRIVE_C/pimsor-fixture/record-second"
/usr/bin/python3 "$E2E_SRC/tools/make_fixture_client.py" "$second_unix" --champion Ahri=2 >/dev/null
mkdir -p "$second_unix/Game"
printf 'Aatrox.zip' > "$second_unix/Game/ClientZips.txt"
click "$W" 97 219                                        # 设置
click "$W" 585 151                                       # 浏览
wait_window '文件夹|Folder' 50 >/dev/null || fail "no folder browser after 浏览"
sleep 0.5
type_into_browser "$second" grep -q 'record-second' "$DRIVE_C/Skin/ini.ini" || fail "the second client was not taken"
logged=$(cat "$failure_log" | wc -l)
M=$(restore)
[ "$(message_width "$M")" -gt 0 ] || fail "no message"
dismiss "$M"
holds "$zips" "$original" || fail "the first client's list is not as it was: $(cat -A "$zips")"
holds "$second_unix/Game/ClientZips.txt" 'Aatrox.zip' || fail "the second client's list was changed"
[ ! -e "$DRIVE_C/Skin/Ahri3.zip" ] || fail "the package was not deleted"
pass "after 浏览, 删除所有文件 restores the first client's list byte for byte and deletes the package"
holds "$DRIVE_C/Skin/Mine.zip" 'mine' && holds "$DRIVE_C/Skin/custom/mine.zip" 'mine too' ||
  fail "the player's files in C:\\Skin did not survive"
[ ! -e "$DRIVE_C/Skin/ini.ini" ] && [ ! -e "$DRIVE_C/Skin/record.ini" ] || fail "the program's own files stayed"
logged_since "$logged" | grep -q '2 files the program did not make are kept' || fail "the restore does not tell of the player's files"
pass "the player's files in C:\\Skin survive and the message says so"
