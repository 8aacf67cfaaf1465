#!/bin/bash
# pimsor-cli's conventions: help on standard output with exit 0, a mistake
# named on standard error with exit 2, the version from the project.
#   conventions_test.sh PIMSOR_CLI VERSION
set -uo pipefail
cli=$1 version=$2
work="$(mktemp -d /tmp/pimsor-cli-test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0

# run EXPECTED_EXIT ARGS...: runs the command, keeps its two outputs.
run() {
  local want=$1; shift
  "$cli" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: pimsor-cli $* exited $got, expected $want"; failures=$((failures + 1))
  fi
}
expect() {  # STREAM(out|err) GREP_PATTERN WHAT
  if ! grep -qF -- "$2" "$work/$1"; then
    echo "FAIL: $3: standard $1 lacks '$2':"; sed 's/^/  | /' "$work/$1"; failures=$((failures + 1))
  fi
}
empty() {  # STREAM WHAT
  if [ -s "$work/$1" ]; then
    echo "FAIL: $2: standard $1 is not empty:"; sed 's/^/  | /' "$work/$1"; failures=$((failures + 1))
  fi
}

for help in --help -h help; do
  run 0 $help
  expect out "usage: pimsor-cli COMMAND" "$help"
  empty err "$help"
done
commands=$(sed -n 's/^  \([a-z]*\) .*/\1/p' "$work/out")
[ -n "$commands" ] || { echo "FAIL: --help lists no command"; failures=$((failures + 1)); }
for c in $commands; do
  run 0 "$c" --help
  expect out "usage: pimsor-cli $c " "$c --help"
  empty err "$c --help"
done

run 0 --version
[ "$(cat "$work/out")" = "pimsor-cli $version" ] || { echo "FAIL: --version says $(cat "$work/out")"; failures=$((failures + 1)); }

run 2
expect err "usage: pimsor-cli COMMAND" "no command"
empty out "no command"

# The arguments, then the one the message must name.
while IFS='|' read -r args named; do
  # shellcheck disable=SC2086
  run 2 $args
  expect err "'$named'" "$args"
  empty out "$args"
done <<'CASES'
frobnicate|frobnicate
--frobnicate|--frobnicate
catalogue --frobnicate|--frobnicate
download URL FILE --connection 3|--connection
catalogue --share --out x --shares|--shares
CASES

# An option's value and whatever follows "--" are not options.
run 2 scramble -- --text
expect err "usage: pimsor-cli scramble" "scramble -- --text"
run 0 scramble -- --text Pm4K
[ -s "$work/out" ] || { echo "FAIL: scramble -- --text KEY printed nothing"; failures=$((failures + 1)); }

[ $failures = 0 ] && echo ok
exit $((failures > 0))
