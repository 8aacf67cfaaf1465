#!/bin/sh
# pimsor-cli scramble and catalogue against the emulator, with a
# deployment.ini beside a copy of the executable, as a deployment has it.
#   catalogue_test.sh PIMSOR_CLI EMULATOR_DIR
set -eu
cli=$1
dir=$2
port() { /usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get(sys.argv[2], 0))' "$dir/ports.json" "$1"; }
share=$(port share)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$cli" "$work/"
exe="$work/$(basename "$cli")"
out="$work/catalogue.txt"
run() {
  case $exe in
  *.exe) wine "$exe" "$@" ;;
  *) "$exe" "$@" ;;
  esac
}
native_path() {
  case $exe in
  *.exe) echo "Z:$1" ;;
  *) echo "$1" ;;
  esac
}

{
  printf '[deployment]\r\nshare_host=127.0.0.1:%s\r\n' "$share"
  run scramble --deployment "http://127.0.0.1:$share/c0cat" 'Lk4z' k9q2 'Cd#8pQ2w' | tr -d '\r' | sed 's/$/\r/'
} > "$work/deployment.ini"

fail=0
run catalogue --out "$(native_path "$out")" || { echo "catalogue failed"; fail=1; }
/usr/bin/python3 -c '
import sys
want = open(sys.argv[1], "rb").read().split(b"\0")[0]
got = open(sys.argv[2], "rb").read()
sys.exit(0 if got == want else "catalogue differs: %r" % got[:80])' "$dir/files/catalogue.txt" "$out" || fail=1

# A key that fails its check: nothing fetched, non-zero exit.
sed -i 's/^catalogue_code_key=.*/catalogue_code_key=Cd#8pQ2W\r/' "$work/deployment.ini"
if run catalogue >/dev/null 2>&1; then
  echo "a wrong key still fetched a catalogue"; fail=1
fi
exit $fail
