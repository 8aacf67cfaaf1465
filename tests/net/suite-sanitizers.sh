#!/bin/bash
# The downloader's native tests under ThreadSanitizer and AddressSanitizer
# (clang), each in its own build folder. Exits non-zero on any finding.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
status=0
for kind in thread address; do
  case $kind in
    thread) dir="$root/build/dl-tsan" ;;
    address) dir="$root/build/dl-asan" ;;
  esac
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPIMSOR_SANITIZE=$kind >/dev/null
  cmake --build "$dir" --target downloader_test -j2 >/dev/null
  echo "== downloader_test under $kind sanitizer"
  if ! TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
       ASAN_OPTIONS="detect_leaks=1:halt_on_error=1" \
       "$dir/tests/net/downloader_test" --gtest_brief=1; then
    echo "downloader_test failed under $kind sanitizer" >&2
    status=1
  fi
done
exit $status
