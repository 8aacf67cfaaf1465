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
core="$root/src/base/text_between.cpp $root/src/base/text.cpp $root/src/base/codepage_posix.cpp
      $root/src/base/event_pump_posix.cpp $root/src/net/http_request.cpp $root/src/net/page_fetch.cpp
      $root/src/net/script_text.cpp $root/src/net/http_transport_posix.cpp"

# The core is compiled once into objects, then linked into every target.
objs=""
for src in $core; do
  obj="$out/$(basename "$src" .cpp).o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
    clang++ $flags -c "$src" -o "$obj"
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
