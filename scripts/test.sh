#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the end-to-end suite over the kernel's HID
# stack in a small VM when it exists, then a short run of every fuzzer. Each phase prints its time.
#
#   scripts/test.sh           the full run (what CI runs)
#   scripts/test.sh --quick   one build (build-test) and its unit tests: the developer's loop
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac

started=$(date +%s)
phase_start=$started
phase_name=""
times=()
phase() {
  local now
  now=$(date +%s)
  if [ -n "$phase_name" ]; then
    times+=("$(printf '%5ds  %s' $((now - phase_start)) "$phase_name")")
    echo "== [$((now - phase_start)) s] $phase_name done"
  fi
  phase_name=$1
  phase_start=$now
  [ -n "$phase_name" ] && echo "== $phase_name"
  return 0
}
summary() {
  phase ""
  echo "== phase times"
  printf '%s\n' "${times[@]}"
  echo "$(printf '%5ds' $(($(date +%s) - started)))  in all"
}

[ $quick = 1 ] || export TKMV_WITH_E2E=1
phase "dependencies"
"$root/scripts/install-deps.sh"

phase "build (build-test)"
"$root/scripts/build.sh" "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTKMV_HARDENING=ON
phase "unit and window tests"
(cd "$root/build-test" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" --timeout 300)
if [ $quick = 1 ]; then
  summary
  echo "== quick run passed (the full run adds the package, the sanitizers, the VM suite and the fuzzers)"
  exit 0
fi

phase "Debian package: build from build-test, install, run, remove"
"$root/scripts/package-test.sh" "$root/build-test"

phase "build under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan)"
# clang: with the sanitizers at -O0 it compiles this code in about half the time gcc takes.
CC=clang CXX=clang++ "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug \
  -DTKMV_SANITIZE=ON
phase "unit and window tests under the sanitizers"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
   ctest --output-on-failure --parallel "$jobs" --timeout 600)

if [ -f "$root/tests/e2e/run-vm.sh" ]; then
  # Fails (never skips) where qemu cannot run.
  phase "end-to-end over the kernel HID stack"
  bash "$root/tests/e2e/run-vm.sh"
fi
phase "fuzzing: every harness of fuzz/ for a short fixed time"
"$root/scripts/fuzz.sh" "${TKMV_FUZZ_SECONDS:-15}"
summary
echo "== all tests passed"
