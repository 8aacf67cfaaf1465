#!/bin/sh
# Builds the libFuzzer targets of everything that reads outside input (the
# text rules, the answer heads, the announcement, the package check, the
# skin a client's list names) and the download's bookkeeping with
# clang (address and undefined-behaviour checks) in build/fuzz, and runs
# each for a bounded time from its corpus in tests/fuzz/corpus. New inputs
# go to build/fuzz; FUZZ_SECONDS changes the time per target (default 15).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/tests/fuzz"
out="$root/build/fuzz"
seconds=${FUZZ_SECONDS:-15}
mkdir -p "$out"

# The native configuration writes the headers generated from the project
# (the version).
(cd "$root" && cmake --preset native >/dev/null)
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root/src
       -I$root/build/native/generated"
core="$root/src/base/text_between.cpp $root/src/install/zip_check.cpp $root/src/base/text.cpp
      $root/src/base/codepage_posix.cpp $root/src/base/event_pump_posix.cpp $root/src/base/files.cpp
      $root/src/base/files_posix.cpp $root/src/net/http_request.cpp $root/src/net/page_fetch.cpp
      $root/src/net/script_text.cpp $root/src/net/http_transport_posix.cpp
      $root/src/net/downloader_answer.cpp $root/src/net/download_ledger.cpp $root/src/net/transport_failure.cpp
      $root/src/remote/announcement.cpp
      $root/src/base/ini.cpp $root/src/base/win_path.cpp $root/src/base/failures.cpp $root/src/base/failures_posix.cpp
      $root/src/net/deployment.cpp $root/src/net/deployment_posix.cpp
      $root/src/install/client_zips.cpp $root/src/install/record.cpp $root/src/install/ini_record.cpp
      $root/src/program/champions.cpp $root/src/program/skin_choice.cpp
      $root/src/program/skin_catalogue.cpp"
# The built-in hosts are the build's; any will do for fuzzing.
hosts="-DPIMSOR_HOME_PAGE_HOST=\"home.invalid\" -DPIMSOR_ANNOUNCEMENT_HOST=\"news.invalid\"
       -DPIMSOR_SHARE_HOST=\"share.invalid\""

# The core is compiled once into objects, then linked into every target.
# An object is compiled again when its source or any header is newer: a
# header's changed layout in a stale object breaks what links with it.
objs=""
for src in $core; do
  obj="$out/$(basename "$src" .cpp).o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] ||
     [ -n "$(find "$root/src" "$root/build/native/generated" -name '*.h' -newer "$obj" | head -1)" ]; then
    clang++ $flags $hosts -c "$src" -o "$obj"
  fi
  objs="$objs $obj"
done

fail=0
# target:longest input
for entry in text_between:512 cookies:512 url:512 script_text:512 downloader_answer:1024 \
             answer_header_lines:2048 announcement:2048 zip_check:8192 skin_in_use:2048 \
             catalogue:4096 download_ledger:512; do
  target=${entry%%:*}
  exe="$out/fuzz_$target"
  clang++ $flags "$here/fuzz_$target.cpp" $objs -lcurl -lz -o "$exe"
  found="$out/corpus_$target"
  mkdir -p "$found"
  echo "fuzz_$target: ${seconds}s"
  if ! (cd "$out" && "$exe" -max_total_time="$seconds" -max_len="${entry#*:}" -timeout=10 \
        -print_final_stats=0 "$found" "$here/corpus/$target" > "$out/fuzz_$target.log" 2>&1); then
    echo "fuzz_$target FAILED; see $out/fuzz_$target.log"
    tail -30 "$out/fuzz_$target.log"
    fail=1
  fi
done
exit $fail
