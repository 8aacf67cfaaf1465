#!/bin/sh
# pimsor-cli resolve against the emulator, with a deployment.ini beside a
# copy of the executable, as a deployment would have it.
#   resolve_test.sh PIMSOR_CLI EMULATOR_DIR
set -eu
cli=$1
dir=$2
port() { /usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get(sys.argv[2], 0))' "$dir/ports.json" "$1"; }
share=$(port share)
packages=$(port packages)
[ "$packages" != 0 ] || packages=$share

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$cli" "$work/"
exe="$work/$(basename "$cli")"
printf '[deployment]\r\nshare_host=127.0.0.1:%s\r\n' "$share" > "$work/deployment.ini"
run() {
  case $exe in
  *.exe) wine "$exe" "$@" ;;
  *) "$exe" "$@" ;;
  esac
}

fail=0
out=$(run resolve "http://127.0.0.1:$share/c0ok" 'a&b=1' | tr -d '\r')
for line in "download: http://127.0.0.1:$packages/files/Ahri3.zip" "name: 阿狸.zip" "size: 300.0K"; do
  case $out in
  *"$line"*) ;;
  *) echo "missing line: $line"; fail=1 ;;
  esac
done

if err=$(run resolve "http://127.0.0.1:$share/c0ok" wrong 2>&1 >/dev/null); then
  echo "a wrong code did not fail"; fail=1
fi
case $err in
*提取码错误*) ;;
*) echo "message not shown: $err"; fail=1 ;;
esac

[ $fail = 0 ] || { echo "output was:"; echo "$out"; }
exit $fail
