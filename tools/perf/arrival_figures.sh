#!/usr/bin/env bash
# Figures of the waits for the mouse, by timed runs on the virtual mouse (docs/performance.md):
#
#   - load, reset and a report-rate change from command to ready: wall time of one tkmvctl run
#     (open, read, the command, the restart, the wait for the mouse, the read after it);
#   - plug-in to image shown: the window on a virtual mouse that is plugged in 5 s after start
#     (TKMV_PLUG_PROBE_MS), from the plug to the first read being shown;
#   - the window's start-up (exec to its window mapped) and resident memory 5 s later, beside
#     those of piper (Debian's package, another mouse configuration tool), as ratios.
#
#   tools/perf/arrival_figures.sh [BUILD_DIR] [RUNS] [BEFORE_TKMVCTL]
#
# BUILD_DIR defaults to build; RUNS (default 3) runs of each figure. BEFORE_TKMVCTL, when given,
# is a tkmvctl built from an older tree, timed the same way for a before/after table. Needs
# xvfb-run and xdotool; the piper lines are skipped when piper is not installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
before=${3:-}
ctl=$build/src/cli/tkmvctl
exe=$build/src/app/tkmv745x
[ -x "$ctl" ] && [ -x "$exe" ] || { echo "no $ctl or $exe; build first" >&2; exit 1; }

if [ -z "${TKMV_PERF_IN_XVFB:-}" ]; then
  export TKMV_PERF_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$runs" "$before"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now_ms() { date +%s%3N; }
# Median of the numbers on standard input.
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# One timed tkmvctl run on a fresh virtual mouse (its EEPROM in a file of this run).
timed() {
  local tool=$1; shift
  rm -f "$work/eeprom.bin"
  local t0; t0=$(now_ms)
  "$tool" --virtual="$work/eeprom.bin" "$@" >/dev/null
  echo $(( $(now_ms) - t0 ))
}

"$ctl" --virtual read "$work/profile.bin" >/dev/null

echo "== command to ready on the virtual mouse, ms (median of $runs; all runs)"
for tool in "$ctl" ${before:+"$before"}; do
  label=after; [ "$tool" = "$ctl" ] || label=before
  for cmd in "info" "load $work/profile.bin" "reset 1" "set RepRate 2"; do
    # shellcheck disable=SC2086
    times=$(for _ in $(seq "$runs"); do timed "$tool" $cmd; done)
    printf '%-7s %-24s %7s   (%s)\n' "$label" "${cmd/$work\//}" "$(median <<<"$times")" \
      "$(tr '\n' ' ' <<<"$times" | sed 's/ $//')"
  done
done

echo "== plug-in to image shown in the window, ms"
for _ in $(seq "$runs"); do
  out=$(TKMV_PLUG_PROBE_MS=5000 timeout 15 "$exe" --virtual 2>&1 &
        pid=$!; sleep 9; kill $pid 2>/dev/null; wait $pid 2>/dev/null || true)
  plugged=$(awk '$1=="plugged-epoch-ms" {print $2}' <<<"$out")
  shown=$(awk '$1=="image-shown-epoch-ms" {print $2}' <<<"$out")
  if [ -n "$plugged" ] && [ -n "$shown" ]; then echo $((shown - plugged)); else echo "no figure"; fi
done

# Start-up (exec to a window named $1 mapped) and resident memory of the window's process 5 s
# later.
startup() {
  local name=$1; shift
  local t0 pid win wpid rss t1
  t0=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  win=$(timeout 30 xdotool search --sync --onlyvisible --name "$name" 2>/dev/null | head -1 || true)
  t1=$(now_ms)
  sleep 5
  wpid=$( [ -n "$win" ] && xdotool getwindowpid "$win" 2>/dev/null || echo "$pid")
  rss=$(awk '$1=="VmRSS:" {printf "%.1f", $2/1024}' "/proc/$wpid/status" 2>/dev/null || echo 0)
  kill "$wpid" "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$win" ] || { echo "- -"; return; }
  echo "$((t1 - t0)) $rss"
}

echo "== start-up (exec to window mapped, ms) and resident memory 5 s later (MB)"
piper_bin=$(command -v piper || true)
for _ in $(seq "$runs"); do
  read -r ours_ms ours_mb < <(startup TKMV745x "$exe" --virtual)
  if [ -n "$piper_bin" ]; then
    read -r piper_ms piper_mb < <(startup '^Piper$' dbus-run-session -- "$piper_bin")
  else
    piper_ms=-; piper_mb=-
  fi
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a+0 > 0 && b+0 > 0) printf "%.2f", a/b; else print "-" }'; }
  echo "tkmv745x $ours_ms ms $ours_mb MB | piper $piper_ms ms $piper_mb MB |" \
    "ratio start-up $(ratio "$ours_ms" "$piper_ms") memory $(ratio "$ours_mb" "$piper_mb")"
done
