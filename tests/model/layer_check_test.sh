#!/bin/sh
# layer_check_test.sh CMAKE CHECK_SCRIPT SEES SRC: the include check, run with
# what the model's layer sees, refuses a model file that includes form or
# ui and takes one that includes the rules below it.
set -u
cmake=$1 script=$2 sees=$3 src=$4
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for layer in "$src"/*/; do mkdir -p "$root/$(basename "$layer")"; done
status=0
check() {  # check INCLUDE EXPECTED(pass|fail)
  printf '#include "%s"\n' "$1" > "$root/model/probe.cpp"
  if "$cmake" -DROOT="$root" -DLAYER=model -DSEES="$sees" -DSTAMP="$root/stamp" -P "$script" \
      > "$root/out" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$2" ]; then
    echo "FAIL: model including $1: $got, expected $2"; cat "$root/out"; status=1
  fi
}
check form/form.h fail
check ui/colour.h fail
check views/program.h fail
check browser/browser.h fail
check install/refusal.h pass
check program/state.h pass
check net/downloader.h pass
exit $status
