#!/usr/bin/env bash
# The first start finds the game by itself: from the registry (the current
# user's key, and the machine's 32-bit view, WOW6432Node in a 64-bit
# prefix), past a stale record onto another drive, and past a stored folder
# whose drive is gone without forgetting it; and when it must ask, a wrong
# pick asks again and a pick of TCLS means the game's folder.
. "$(dirname "$0")/lib.sh"

user_key='HKCU\Software\Tencent\LOL'
machine_key='HKLM\Software\Tencent\LOL'
drive_e="$WINEPREFIX/dosdevices/e:"
find_game_cleanup() {
  wine reg delete "$user_key" /f >/dev/null 2>&1 || true
  wine reg delete "$machine_key" /reg:32 /f >/dev/null 2>&1 || true
  rm -f "$drive_e"
  rm -rf "$DRIVE_C/pimsor-fixture/找游戏" "$DRIVE_C/pimsor-fixture/pick" "$DRIVE_C/pimsor-fixture/nothing"
  e2e_cleanup
}
trap find_game_cleanup EXIT
hide_demo_client
start_services

log_file() { find "$DRIVE_C/users" -path '*/Pimsor助手/pimsor.log' 2>/dev/null | head -1; }

# A start that must not ask: the main window comes, no folder browser, and
# ini.ini names `want`.
start_without_asking() {  # WANT WHAT
  reset_skin_folder
  launch
  wait_window '^Pimsor' >/dev/null || fail "$2: the main window did not appear"
  find_window '文件夹|Folder' >/dev/null && fail "$2: the folder browser opened"
  [ "$(stored_folder)" = "$1" ] || fail "$2: ini.ini names '$(stored_folder)', not '$1'"
  pass "$2"
  kill "$E2E_PID"; wait_exit 50 || true
}

game='C:\pimsor-fixture\找游戏\英雄联盟'
make_client "$game" >/dev/null
wine reg add "$user_key" /v InstallPath /t REG_SZ /d 'c:/pimsor-fixture/找游戏/英雄联盟/tcls' /f >/dev/null
start_without_asking "$game" "InstallPath of the current user: the root, spelt as the drive spells it"
grep -qF "game folder: $game, from HKCU\\Software\\Tencent\\LOL InstallPath" "$(log_file)" ||
  fail "no log line names where the game was found: $(tail -3 "$(log_file)")"
pass "one log line names where it came from"

# The stored folder's drive is not there (an unplugged drive): this run
# uses the recorded game, and the stored choice waits for the next start.
# The letter is checked through the real drive API, on the look's thread.
absent='Q:\英雄联盟'
[ ! -e "$WINEPREFIX/dosdevices/q:" ] || fail "the prefix maps Q:, which this test needs unmapped"
reset_skin_folder
write_config "$absent"
launch
wait_window '^Pimsor' >/dev/null || fail "stored folder out of reach: the main window did not appear"
find_window '文件夹|Folder' >/dev/null && fail "stored folder out of reach: the folder browser opened"
[ "$(stored_folder)" = "$absent" ] || fail "the stored folder out of reach was replaced by '$(stored_folder)'"
grep -qF "game folder: $absent stays stored for the next start; this run uses $game" "$(log_file)" ||
  fail "no log line says why the stored folder is not used: $(tail -3 "$(log_file)")"
pass "a stored folder out of reach stays stored, this run uses the recorded game, the log says why"
kill "$E2E_PID"; wait_exit 50 || true

wine reg delete "$user_key" /f >/dev/null
wine reg add "$machine_key" /v InstallPath /t REG_SZ /d "$game" /reg:32 /f >/dev/null
start_without_asking "$game" "InstallPath in the machine's 32-bit view"
wine reg delete "$machine_key" /reg:32 /f >/dev/null

# A record left by an install since moved: the usual folder on E: serves.
wine reg add "$user_key" /v InstallPath /t REG_SZ /d 'C:\pimsor-fixture\找游戏\gone' /f >/dev/null
mkdir -p "$E2E_WORK/drive-e/WeGameApps"
ln -s "$(make_client "$game")" "$E2E_WORK/drive-e/WeGameApps/英雄联盟"
ln -s "$E2E_WORK/drive-e" "$drive_e"
# The game on C: is no record and no usual folder: only E: can be found.
start_without_asking 'E:\WeGameApps\英雄联盟' "a stale InstallPath falls through to the game on E:"
rm -f "$drive_e"
wine reg delete "$user_key" /f >/dev/null

# Nothing recorded: the folder browser asks. A wrong pick is refused and
# asked again; a pick of TCLS is stored as the game's folder.
# Typed in ASCII: xdotool loses Chinese keystrokes under Wine.
pick='C:\pimsor-fixture\pick\LOL'
make_client "$pick" >/dev/null
mkdir -p "$DRIVE_C/pimsor-fixture/nothing"
reset_skin_folder
launch
wait_window '文件夹|Folder' >/dev/null || fail "nothing recorded: no folder browser"
refused() { find_window '^提示：$'; }
type_into_browser 'C:\pimsor-fixture\nothing' refused || fail "a wrong pick was not refused"
M=$(find_window '^提示：$')
xdotool mousemove --window "$M" 20 20
xdotool key Return
pass "a wrong pick shows 目录选择错误！"
wait_window '文件夹|Folder' 50 >/dev/null || fail "the folder browser did not open again"
program_running || fail "a wrong pick ended the program"
pass "after a wrong pick the folder browser opens again"
type_into_browser 'C:\pimsor-fixture\pick\LOL\TCLS' test -f "$DRIVE_C/Skin/ini.ini" ||
  fail "the TCLS pick was not accepted"
[ "$(stored_folder)" = "$pick" ] || fail "a pick of TCLS stored '$(stored_folder)'"
pass "a pick of …\\TCLS is stored as the game's folder"
wait_window '^Pimsor' >/dev/null || fail "main window did not appear after the pick"
kill "$E2E_PID"; wait_exit 50 || true
