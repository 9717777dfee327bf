#!/usr/bin/env bash
# Wake-ups of an idle window, of the background program and of an idle `tkmvctl watch`: the voluntary context switches of
# all their threads (from /proc/PID/task/*/status) over a stretch of idle time, per second. An
# idle program should wake only for events (device arrivals, the mouse's status reports) and for
# the 3.5 s device poll, about 0.3 a second. Counts of wake-ups hardly depend on how busy the
# machine is, unlike processor time.
#
#   tools/perf/idle_figures.sh [BUILD_DIR] [SECONDS]
#
# BUILD_DIR defaults to build; SECONDS (default 60) is the idle stretch measured in each case.
# Cases: the window on the virtual mouse and on hidraw (no mouse needed: with none plugged in it
# waits for one), the background program (--background: no window; Xvfb has no tray, so it runs
# without its icon), `tkmvctl watch` on the virtual mouse and on hidraw (which needs a mouse: without
# one it ends at once and is reported so). Each program runs in a scratch home, so that its files
# and its single-instance lock meet no other copy. Set TKMV_IDLE_THREADS=1 to see the wake-ups of
# each thread. Needs xvfb-run for the window.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
seconds=${2:-60}
window=$build/src/app/tkmv745x
ctl=$build/src/cli/tkmvctl
[ -x "$window" ] && [ -x "$ctl" ] || { echo "no $window or $ctl; build first" >&2; exit 1; }

if [ -z "${TKMV_PERF_IN_XVFB:-}" ]; then
  export TKMV_PERF_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$seconds"
fi

scratch=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# "tid name count" for every thread of the process.
threads() {
  local status
  for status in /proc/"$1"/task/*/status; do
    awk '$1=="Name:" {name=$2} $1=="voluntary_ctxt_switches:" {n=$2}
         END {if (n != "") print FILENAME, name, n}' "$status" 2>/dev/null || true
  done | sed -E 's|/proc/[0-9]+/task/([0-9]+)/status|\1|'
}

# measure LABEL SETTLE COMMAND...: starts the command, lets it settle (start-up, first poll,
# first read of the mouse), then counts its wake-ups over the idle stretch.
measure() {
  local label=$1 settle=$2
  shift 2
  local home=$scratch/${label// /_}
  mkdir -p "$home/run"
  chmod 700 "$home/run"
  HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    XDG_STATE_HOME=$home/state "$@" >"$home/out" 2>&1 &
  pid=$!
  sleep "$settle"
  if ! kill -0 "$pid" 2>/dev/null; then
    local rc=0
    wait "$pid" || rc=$?
    pid=
    printf '%-34s ended at once (exit code %s): %s\n' "$label" "$rc" \
      "$(tr '\n' ' ' <"$home/out" | cut -c1-80)"
    return
  fi
  local before after
  before=$(threads "$pid")
  sleep "$seconds"
  after=$(threads "$pid")
  local rss
  rss=$(awk '$1 == "VmRSS:" {printf "%.1f", $2 / 1024}' /proc/"$pid"/status 2>/dev/null || true)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
  # Threads that ended in between count with what they had done before; new ones from zero.
  awk -v label="$label" -v seconds="$seconds" -v each="${TKMV_IDLE_THREADS:-}" -v rss="$rss" '
    NR == FNR {start[$1] = $3; next}
    {d = $3 - start[$1]; total += d; if (d > 0) per[$1 " " $2] = d}
    END {
      printf "%-34s %6d wake-ups in %d s: %.2f a second, resident %s MB\n", label, total,
             seconds, total / seconds, rss
      if (each != "") for (t in per) printf "    thread %-28s %6d\n", t, per[t]
    }' <(echo "$before") <(echo "$after")
}

echo "== wake-ups while idle ($seconds s each; voluntary context switches of all threads)"
measure "window --virtual" 8 "$window" --virtual
measure "window, hidraw, no mouse" 8 "$window"
measure "background --virtual" 8 "$window" --virtual --background
measure "background, hidraw, no mouse" 8 "$window" --background
measure "tkmvctl --virtual watch" 5 "$ctl" --virtual watch
measure "tkmvctl watch (hidraw)" 5 "$ctl" watch
