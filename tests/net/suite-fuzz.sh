#!/bin/sh
# Builds the libFuzzer targets of the network rules with clang (address and
# undefined-behaviour checks) in build/fuzz and runs each for a short while.
# FUZZ_SECONDS changes the time per target (default 15).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/fuzz"
seconds=${FUZZ_SECONDS:-15}
mkdir -p "$out"

flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root/src"
# The requests read their time limits from the deployment and log failures.
hosts='-DPIMSOR_HOME_PAGE_HOST="h" -DPIMSOR_ANNOUNCEMENT_HOST="a" -DPIMSOR_SHARE_HOST="s"'
core="$root/src/install/text_between.cpp $root/src/app/text.cpp $root/src/app/codepage_posix.cpp
      $root/src/app/event_pump_posix.cpp $root/src/net/http_request.cpp $root/src/net/page_fetch.cpp
      $root/src/net/script_text.cpp $root/src/net/http_transport_posix.cpp
      $root/src/net/deployment.cpp $root/src/net/deployment_posix.cpp $root/src/app/failures.cpp
      $root/src/app/failures_posix.cpp $root/src/app/files.cpp $root/src/app/files_posix.cpp
      $root/src/app/ini.cpp"

# The core is compiled once into objects, then linked into every target.
objs=""
for src in $core; do
  obj="$out/$(basename "$src" .cpp).o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
    clang++ $flags $hosts -c "$src" -o "$obj"
  fi
  objs="$objs $obj"
done

fail=0
for target in text_between cookies url script_text; do
  exe="$out/fuzz_$target"
  clang++ $flags "$root/tests/net/fuzz/fuzz_$target.cpp" $objs -lcurl -o "$exe"
  corpus="$out/corpus_$target"
  mkdir -p "$corpus"
  echo "fuzz_$target: ${seconds}s"
  if ! (cd "$out" && "$exe" -max_total_time="$seconds" -max_len=512 -timeout=10 \
        -print_final_stats=0 "$corpus" > "$out/fuzz_$target.log" 2>&1); then
    echo "fuzz_$target FAILED; see $out/fuzz_$target.log"
    tail -30 "$out/fuzz_$target.log"
    fail=1
  fi
done
exit $fail
