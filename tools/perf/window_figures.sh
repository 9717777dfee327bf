#!/usr/bin/env bash
# Window performance figures on the virtual mouse under Xvfb: cold start to the first painted
# window, start to the image read from the mouse shown, resident memory after the first read,
# after visiting every page and after switching through the three languages (and back), and
# processor time while idle.
#
#   tools/perf/window_figures.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build (the program is BUILD_DIR/src/app/tkmv745x); RUNS (default 3) is the
# number of start-up measurements. Needs xvfb-run and xdotool. Pages and language buttons are
# clicked where the skin layout places them (resources/text/org<n>.ini).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
exe=$build/src/app/tkmv745x
[ -x "$exe" ] || { echo "no $exe; build first" >&2; exit 1; }

if [ -z "${TKMV_PERF_IN_XVFB:-}" ]; then
  export TKMV_PERF_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$runs"
fi

ini=$root/resources/text/org1.ini
key() { awk -F= -v k="$1" '$1==k {gsub(/\r/,"",$2); print $2; exit}' "$ini"; }
# Centre of the 100 x 30 navigation button placed by layout key Btn_B<n>.
button() { echo $(( $(key "Btn_B$1_X") + 50 )) $(( $(key "Btn_B$1_Y") + 15 )); }

mib() { awk -v k="$1" '$1==k":" {printf "%.1f", $2/1024}' "/proc/$2/status"; }
memline() {
  printf '%-34s VmRSS %6s MB  (anon %5s MB, file %5s MB)\n' "$1" "$(mib VmRSS "$2")" \
    "$(mib RssAnon "$2")" "$(mib RssFile "$2")"
}

echo "== start to the first painted window ($runs runs): from exec, and from main()"
for _ in $(seq "$runs"); do
  t0=$(date +%s%3N)
  out=$(TKMV_STARTUP_PROBE=quit "$exe" --virtual 2>&1)
  painted=$(awk '$1=="first-paint-epoch-ms" {print $2}' <<<"$out")
  from_main=$(awk '$1=="first-paint-ms" {print $2}' <<<"$out")
  echo "from exec $((painted - t0)) ms, from main() $from_main ms"
done

echo "== start to the image read from the virtual mouse shown ($runs runs): from exec, and from main()"
for _ in $(seq "$runs"); do
  t0=$(date +%s%3N)
  out=$(TKMV_STARTUP_PROBE=image timeout 20 "$exe" --virtual 2>&1)
  shown=$(awk '$1=="image-shown-epoch-ms" {print $2}' <<<"$out")
  from_main=$(awk '$1=="image-shown-ms" {print $2}' <<<"$out")
  if [ -z "$shown" ]; then echo "no image shown within 20 s"; continue; fi
  echo "from exec $((shown - t0)) ms, from main() $from_main ms"
done

echo "== resident memory and idle processor time"
"$exe" --virtual &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
sleep 8  # the first look at start, identity check and whole-image read; then settled
win=$(xdotool search --sync --onlyvisible --pid "$pid" --name 'TKMV745x' | head -1)
eval "$(xdotool getwindowgeometry --shell "$win")"
click() {
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
  sleep 0.6
}
memline "idle after the first read" "$pid"

t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep 20
t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
echo "processor ticks in 20 s idle: $((t1 - t0)) (1 tick = 10 ms)"

# Profiles 1..3 (B1..B3), advanced (B4), light (B5), macro (B11), support (B12), back to B1.
for b in 1 2 3 4 5 11 12 1; do click $(button $b); done
memline "after visiting every page" "$pid"

# Languages 2 and 3 (B9, B10), on each the pages again, then back to language 1 (B8).
for lang in 9 10; do
  click $(button $lang)
  for b in 4 5 11 12 1; do click $(button $b); done
done
click $(button 8)
memline "after the three languages" "$pid"
for round in 1 2; do
  for lang in 9 10 8; do click $(button $lang); click $(button 4); done
done
memline "after two more language rounds" "$pid"
# Save Profile (B6) opens the file dialog; Escape closes it.
click $(button 6)
sleep 1
xdotool key Escape
sleep 1
memline "after the file dialog was open" "$pid"
kill $pid
wait $pid 2>/dev/null || true
trap - EXIT
