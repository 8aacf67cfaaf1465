#!/usr/bin/env bash
# What the screen shows is what gets used, on the real program: opening
# another champion never installs the previous champion's skin, and after
# 浏览 the new client's list is the one written, keeping its own lines.
. "$(dirname "$0")/lib.sh"

reset_skin_folder
prepare_demo_client
start_services
zips="$DEMO_CLIENT/Game/ClientZips.txt"

# The client's own 33 packages (a list without one stands for them).
defaults() {
  /usr/bin/python3 -c 'import sys
names = ("Aatrox Azir CharacterAnimations CharacterAnimations1 CharacterAnimations2 CharacterAnimations3 "
         "CharacterAnimations4 Characters CharacterSkins CharacterSkins1 CharacterTextures CharacterTextures1 "
         "CharacterTextures2 CharacterTextures3 CharacterTextures4 CharacterTextures5 CharacterTextures6 "
         "CharacterTextures7 CharacterTextures8 Datas Datas1 Datas2 Datas3 Jinx Loading Lucian Particles "
         "ParticleTextrues ParticleTextrues1 ParticleTextrues2 ParticleTextrues3 ParticleTextrues4 Yasuo").split()
sys.stdout.write("\r\n".join(n + ".zip" for n in names))'
}
holds() { cmp -s "$1" <(printf '%s' "$2"); }  # FILE BYTES
defaults > "$zips"

launch
W=$(wait_window '^Pimsor') || fail "main window did not appear"
thumbnail() { click "$W" $((193 + ($1 - 1) * 69 + 34)) 554; }   # k = 1 to 7
use_skin() { click "$W" 834 596; }
open_item() {  # N: the champion list's item N, six to a row
  click "$W" 97 177
  xdotool mousemove --window "$W" $((247 + $1 % 6 * 97)) $((160 + $1 / 6 * 97)) click --repeat 2 --delay 80 1
  sleep 1
}

# 九尾妖狐's skin 1, then 寒冰射手 (Ashe) opened: her skin 0 is on the
# screen, so 使用皮肤 writes the defaults and fetches nothing of Ahri's.
open_item 3
thumbnail 2
sleep 0.5
open_item 8
use_skin
poll 50 holds "$zips" "$(defaults)" || fail "使用皮肤 after opening Ashe did not write the defaults: $(head -c 200 "$zips")"
sleep 1
grep -q '/files/Ahri1.zip' "$SERVICES_LOG" && fail "the previous champion's skin was fetched"
[ ! -e "$DRIVE_C/Skin/Ahri1.zip" ] || fail "the previous champion's skin was installed"
pass "opening another champion never installs the previous champion's skin"
sleep 3   # the overlay closes by itself

# A second client, with pictures of its own and a list holding lines of
# its own, one of them naming a package in C:\Skin that the program never
# downloaded: the player's, kept like the rest.
second='C:\pimsor-fixture\second'
second_unix="$DRIVE_C/pimsor-fixture/second"
/usr/bin/python3 "$E2E_SRC/tools/make_fixture_client.py" "$second_unix" --champion Ahri=2 >/dev/null
mkdir -p "$second_unix/Game"
printf 'Aatrox.zip\r\nKaisa.zip\r\nC:\\Skin\\Garen2.zip' > "$second_unix/Game/ClientZips.txt"
first_list=$(cat "$zips")

click "$W" 97 219                                        # 设置
# 浏览 opens at the client in use: OK at once keeps it. Opened anywhere
# else (the desktop), OK would be refused with "目录选择错误！".
ini_before=$(md5sum < "$DRIVE_C/Skin/ini.ini")
click "$W" 585 151                                       # 浏览
B=$(wait_window '文件夹|Folder' 50) || fail "no folder browser after 浏览"
sleep 0.5
xdotool mousemove --window "$B" 20 20 key Return
sleep 1.5
find_window '文件夹|Folder' >/dev/null && fail "the folder browser stayed after OK"
find_window '^提示' >/dev/null && fail "浏览 did not open at the client in use: OK was refused"
[ "$(md5sum < "$DRIVE_C/Skin/ini.ini")" = "$ini_before" ] || fail "OK at once changed the stored client"
pass "浏览 opens at the client in use"

click "$W" 585 151                                       # 浏览
chosen=0
for _ in 1 2 3; do
  B=$(wait_window '文件夹|Folder' 50) || break
  # The dialog's "文件夹:" field lies under its tree.
  xdotool mousemove --window "$B" 230 302 click 1
  sleep 0.2
  xdotool key ctrl+a BackSpace
  xdotool type --delay 30 "$second"
  xdotool key Return
  if poll 50 grep -q 'second' "$DRIVE_C/Skin/ini.ini"; then chosen=1; break; fi
done
[ $chosen = 1 ] || fail "the folder chosen with 浏览 was not taken"

# 九尾妖狐's skin 1 from the new client: downloaded, and listed in the new
# client's list after its own lines; the first client's list untouched.
open_item 3
thumbnail 2
use_skin
poll 300 holds "$second_unix/Game/ClientZips.txt" $'Aatrox.zip\r\nKaisa.zip\r\nC:\\Skin\\Garen2.zip\r\nC:\\Skin\\Ahri1.zip' ||
  fail "the new client's list is: $(cat "$second_unix/Game/ClientZips.txt")"
[ "$(cat "$zips")" = "$first_list" ] || fail "the previous client's list was written after 浏览"
pass "after 浏览 the new client's list is written, keeping its own lines"
