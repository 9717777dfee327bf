#!/usr/bin/env bash
# fuzz.sh [seconds] [harness...]: builds the libFuzzer harnesses of fuzz/ with clang in their own
# build folder (build-fuzz, or $TKMV_FUZZ_BUILD) and runs each for `seconds` (default 15) on one
# core. Fails on the first crash, leak, sanitizer report or broken check; the input that caused
# it is kept in build-fuzz/findings/<harness>/ (replay: build-fuzz/fuzz/<harness> <file>).
# Inputs that reach new code are added to build-fuzz/fuzz/corpus/<harness>/, so longer runs
# continue where the last one stopped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-15}
shift || true
dir=${TKMV_FUZZ_BUILD:-$root/build-fuzz}
jobs=${TKMV_FUZZ_JOBS:-$(nproc)}

if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: $0 [seconds per harness] [harness...]" >&2
  exit 2
fi

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh needs clang and its runtime (scripts/install-deps.sh installs them)" >&2
  exit 1
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTKMV_FUZZ=ON -DTKMV_BUILD_GUI=OFF -DTKMV_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$dir" --parallel "$jobs" --target fuzzers

if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  mapfile -t harnesses < "$dir/fuzz/harnesses.txt"
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for h in "${harnesses[@]}"; do
  [ -n "$h" ] || continue
  corpus=$dir/fuzz/corpus/$h
  findings=$dir/findings/$h
  mkdir -p "$corpus" "$findings"
  seeds=()
  [ -d "$root/fuzz/corpus/$h" ] && seeds=("$root/fuzz/corpus/$h")
  echo "== $h (${seconds}s)"
  # -rss_limit_mb and -timeout turn runaway memory and hangs into failures too.
  if ! "$dir/fuzz/$h" "$corpus" "${seeds[@]}" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -error_exitcode=77 -timeout_exitcode=78 \
      -artifact_prefix="$findings/" -print_final_stats=0 >"$findings/log.txt" 2>&1; then
    echo "   FAILED: see $findings/log.txt"
    grep -E "^(==[0-9]+==ERROR|SUMMARY|.*check failed)" "$findings/log.txt" | head -5 || true
    failed+=("$h")
  else
    tail -n 1 "$findings/log.txt" | sed 's/^/   /'
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "== fuzzing: no faults in ${#harnesses[@]} harnesses"
