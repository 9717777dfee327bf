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
# No debug information: the tests need none, and writing it is a fifth of the compile and most of
# the link.
"$root/scripts/build.sh" "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTKMV_HARDENING=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
phase "unit and window tests"
(cd "$root/build-test" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" --timeout 300)
if [ $quick = 1 ]; then
  summary
  echo "== quick run passed (the full run adds the package, the sanitizers, the VM suite and the fuzzers)"
  exit 0
fi

phase "Debian package: build from build-test, install, run, remove"
"$root/scripts/package-test.sh" "$root/build-test"

# The VM suite takes build-test's programs into the guest and spends most of its time waiting on
# the guest's clock (restarts, unplugs, the poll), so it runs beside the phases that follow; its
# result is read at the end.
e2e_pid=""
e2e_log=$root/build-test/e2e-vm.log
e2e_started=0
if [ -f "$root/tests/e2e/run-vm.sh" ]; then
  echo "== end-to-end over the kernel HID stack: started beside the next phases (log: $e2e_log)"
  e2e_started=$(date +%s)
  # Fails (never skips) where qemu cannot run.
  TKMV_E2E_PROGRAMS="$root/build-test" bash "$root/tests/e2e/run-vm.sh" >"$e2e_log" 2>&1 &
  e2e_pid=$!
fi

phase "build under AddressSanitizer and UndefinedBehaviorSanitizer, with the fuzzers (build-asan)"
# clang: with the sanitizers at -O0 it compiles this code in about half the time gcc takes. Line
# tables are all the sanitizers' reports need of the debug information. The same tree carries
# libFuzzer's coverage counters and builds the harnesses, so the fuzzers need no compile of their
# own.
CC=clang CXX=clang++ "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only \
  -DTKMV_SANITIZE=ON -DTKMV_FUZZ=ON
phase "unit and window tests under the sanitizers"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
   ctest --output-on-failure --parallel "$jobs" --timeout 600)

phase "fuzzing: every harness of fuzz/ for a short fixed time"
TKMV_FUZZ_BUILD="$root/build-asan" "$root/scripts/fuzz.sh" "${TKMV_FUZZ_SECONDS:-10}"

if [ -n "$e2e_pid" ]; then
  phase "end-to-end over the kernel HID stack (waiting for the VM)"
  e2e_status=0
  wait "$e2e_pid" || e2e_status=$?
  cat "$e2e_log"
  echo "== the VM suite ran $(($(date +%s) - e2e_started)) s in all, beside the other phases"
  [ "$e2e_status" = 0 ] || { echo "== end-to-end suite FAILED" >&2; exit 1; }
fi
summary
echo "== all tests passed"
