#!/usr/bin/env bash
# fuzz.sh [seconds] [harness...]: builds the libFuzzer harnesses of fuzz/ with clang in their own
# build folder (build-fuzz, or $TKMV_FUZZ_BUILD, which may be a tree configured with TKMV_FUZZ=ON
# already, such as scripts/test.sh's build-asan) and runs each for `seconds` (default 15) on one
# core, as many at once as there are cores (TKMV_FUZZ_JOBS). Fails on any crash, leak, sanitizer
# report or broken check; the input that caused it is kept in build-fuzz/findings/<harness>/
# (replay: build-fuzz/fuzz/<harness> <file>).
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
# A tree already configured with the fuzzers (the test run's sanitizer build) is used as it is.
if ! grep -qx 'TKMV_FUZZ:BOOL=ON' "$dir/CMakeCache.txt" 2>/dev/null; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTKMV_FUZZ=ON -DTKMV_BUILD_GUI=OFF -DTKMV_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$dir" --parallel "$jobs" --target fuzzers

if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  mapfile -t harnesses < "$dir/fuzz/harnesses.txt"
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One harness on one core; as many at once as there are cores (TKMV_FUZZ_JOBS).
run_harness() {
  local h=$1 corpus=$dir/fuzz/corpus/$1 findings=$dir/findings/$1
  mkdir -p "$corpus" "$findings"
  local seeds=()
  [ -d "$root/fuzz/corpus/$h" ] && seeds=("$root/fuzz/corpus/$h")
  # -rss_limit_mb and -timeout turn runaway memory and hangs into failures too.
  if ! "$dir/fuzz/$h" "$corpus" "${seeds[@]}" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -error_exitcode=77 -timeout_exitcode=78 \
      -artifact_prefix="$findings/" -print_final_stats=0 >"$findings/log.txt" 2>&1; then
    {
      echo "== $h (${seconds}s): FAILED: see $findings/log.txt"
      grep -E "^(==[0-9]+==ERROR|SUMMARY|.*check failed)" "$findings/log.txt" | head -5 || true
    } >"$findings/result.txt"
    return 1
  fi
  echo "== $h (${seconds}s): $(tail -n 1 "$findings/log.txt")" >"$findings/result.txt"
}

failed=()
running=()
finish_one() {
  # Waits for the oldest running harness and reports it.
  local h=${running[0]} pid=${pids[0]}
  running=("${running[@]:1}")
  pids=("${pids[@]:1}")
  wait "$pid" || failed+=("$h")
  cat "$dir/findings/$h/result.txt"
}
pids=()
for h in "${harnesses[@]}"; do
  [ -n "$h" ] || continue
  while [ ${#running[@]} -ge "$jobs" ]; do finish_one; done
  run_harness "$h" &
  running+=("$h")
  pids+=($!)
done
while [ ${#running[@]} -gt 0 ]; do finish_one; done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "== fuzzing: no faults in ${#harnesses[@]} harnesses"
