#!/bin/bash
# The code where threads meet, under ThreadSanitizer and AddressSanitizer
# (clang), each in its own build folder: the downloader's tests, the event
# pump's, the apply flow's (a download's preparing thread and workers
# reporting to the GUI thread, cancelled, restored over and closed on), the
# skin in use's (the package check at start, 重新使用's job), and the look
# for the game at start (a thread that may outlive its waiter).
# Exits non-zero on any finding.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
status=0
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/sanitizers/tsan.supp"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
for kind in thread address; do
  case $kind in
    thread) dir="$root/build/dl-tsan" ;;
    address) dir="$root/build/dl-asan" ;;
  esac
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPIMSOR_SANITIZE=$kind >/dev/null
  cmake --build "$dir" --target downloader_test base_test views_apply_test model_test app_test program_test -j2 >/dev/null
  run() {  # WHAT COMMAND...
    echo "== $1 under $kind sanitizer"
    shift
    if ! "$@"; then
      echo "failed under $kind sanitizer: $*" >&2
      status=1
    fi
  }
  run "downloader" "$dir/tests/net/downloader_test" --gtest_brief=1
  run "event pump" "$dir/tests/base/base_test" --gtest_brief=1 --gtest_filter='EventPump*'
  run "skin in use" "$dir/tests/app/app_test" --gtest_brief=1 --gtest_filter='SkinInUse*'
  run "look for the game" "$dir/tests/program/program_test" --gtest_brief=1 --gtest_filter='LookAtStart*'
  run "start-up's look" "$dir/tests/app/app_test" --gtest_brief=1 --gtest_filter='FoundGame*'
  run "job workflow" "$dir/tests/model/model_test" --gtest_brief=1
  # Through CTest, which starts the emulator these tests share.
  run "apply flow" ctest --test-dir "$dir" -R '^Apply\.' --output-on-failure -j1
done
exit $status
