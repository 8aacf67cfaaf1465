#!/usr/bin/env bash
# What a skin package costs the host: packages of 2 MiB and 4 MiB from the
# unthrottled demo host, each downloaded in a run of the program of its
# own, cost at most 1.1 times their size in body bytes the host wrote to
# its sockets in its answers for them.
. "$(dirname "$0")/lib.sh"

reset_skin_folder
prepare_demo_client
start_services
printf 'the list before' > "$DEMO_CLIENT/Game/ClientZips.txt"

# Body bytes the host wrote in its answers to PATH.
sent_for() {
  /usr/bin/python3 - "$SERVICES_LOG" "$1" <<'PY'
import json, sys
total = 0
for line in open(sys.argv[1], encoding="utf-8"):
    e = json.loads(line)
    if e.get("method") == "BODY" and e.get("path", "").startswith(sys.argv[2]):
        total += e.get("bytes", 0)
print(total)
PY
}

for case in "Ahri1:70:2097152" "Ahri6:415:4194304"; do
  IFS=: read -r skin left size <<<"$case"
  launch
  W=$(wait_window '^Pimsor') || fail "main window did not appear"
  click "$W" 97 177                                                       # 换肤
  xdotool mousemove --window "$W" 538 160 click --repeat 2 --delay 80 1   # 九尾妖狐 (Ahri)
  sleep 1
  click "$W" $((193 + left + 34)) 554
  click "$W" 834 596                                                      # 使用皮肤
  poll 600 test -s "$DRIVE_C/Skin/$skin.zip" || fail "$skin was not downloaded"
  cmp -s "$DRIVE_C/Skin/$skin.zip" "$PIMSOR_BUILD/demo-services/packages/$skin.zip" ||
    fail "$skin differs from the host's"
  sleep 3   # the overlay closes by itself
  xdotool mousemove --window "$W" 460 300 key alt+F4
  wait_exit 100 || fail "the program did not end"
  package=$(stat -c %s "$DRIVE_C/Skin/$skin.zip")
  sleep 1   # every answer of the run has ended and been counted
  bytes=$(sent_for "/files/$skin.zip")
  echo "$skin: $bytes bytes sent for $package"
  (( bytes * 10 <= package * 11 )) || fail "$skin: $bytes bytes sent for a package of $package"
  (( bytes >= package )) || fail "$skin: only $bytes bytes counted for a package of $package"
  pass "$skin ($((size / 1048576)) MiB of data) cost $(python3 -c "print(round($bytes / $package, 3))") x its size"
done
