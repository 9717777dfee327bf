#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the end-to-end suite over the kernel's HID
# stack in a small VM when it exists, then a short run of every fuzzer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export TKMV_WITH_E2E=1
"$root/scripts/install-deps.sh"

echo "== build and test"
"$root/scripts/build.sh" "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTKMV_HARDENING=ON
(cd "$root/build-test" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" --timeout 300)

echo "== Debian package: build from build-test, install, run, remove"
"$root/scripts/package-test.sh" "$root/build-test"

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTKMV_SANITIZE=ON
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
   ctest --output-on-failure --parallel "$jobs" --timeout 600)

if [ -f "$root/tests/e2e/run-vm.sh" ]; then
  # Fails (never skips) where qemu cannot run.
  echo "== end-to-end over the kernel HID stack"
  bash "$root/tests/e2e/run-vm.sh"
fi
echo "== fuzzing: every harness of fuzz/ for a short fixed time"
"$root/scripts/fuzz.sh" "${TKMV_FUZZ_SECONDS:-15}"
echo "== all tests passed"
