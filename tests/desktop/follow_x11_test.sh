#!/usr/bin/env bash
# The profile follows the application in front on X11: under Xvfb, two windows of different
# classes are made active in turn (the root window's _NET_ACTIVE_WINDOW set as a window manager
# sets it), and the background program on the virtual mouse switches the profile by the rules,
# each switch with the profile switch's five writes in the report trace, and nothing when the
# profile is already the one asked for. Skipped (77) without Xvfb, xmessage, xprop or xdotool.
#
#   follow_x11_test.sh TKMV745X TKMVCTL
set -uo pipefail
window=$1
ctl=$2
for tool in xvfb-run xmessage xprop xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
if [ -z "${TKMV_FOLLOW_IN_XVFB:-}" ]; then
  export TKMV_FOLLOW_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
# The window follows X11's active window, whatever platform the other tests run on.
export QT_QPA_PLATFORM=xcb

home=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
  XDG_STATE_HOME=$home/state
mouse=$home/mouse.bin
trace=$home/reports.txt
failed=0

"$ctl" desktop app add alpha 2 >/dev/null && "$ctl" desktop app add Beta 3 >/dev/null || exit 1
xmessage -name alpha -geometry +10+10 alpha 2>/dev/null & pids+=($!)
xmessage -name beta -geometry +300+300 beta 2>/dev/null & pids+=($!)
for _ in $(seq 50); do
  a=$(xdotool search --classname '^alpha$' 2>/dev/null | head -1)
  b=$(xdotool search --classname '^beta$' 2>/dev/null | head -1)
  [ -n "$a" ] && [ -n "$b" ] && break
  sleep 0.1
done
[ -n "$a" ] && [ -n "$b" ] || { echo "the test windows did not appear"; exit 1; }

"$window" --virtual="$mouse" --background --trace "$trace" >"$home/out" 2>&1 & pids+=($!)
# The program listens, then has read the mouse when the handed-over `get` answers.
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/tkmv745x/command.socket" ] &&
    "$ctl" --virtual="$mouse" get Profile >/dev/null 2>&1 && break
  sleep 0.1
done

writes() { grep -c ' out set-feature ' "$trace"; }
# step WINDOW PROFILE-FIELD WRITES: WINDOW becomes active; the mouse's Profile field (0..2) and the
# set-feature reports that came of it.
step() {
  local before now profile
  before=$(writes)
  xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW "$1"
  for _ in $(seq 30); do
    sleep 0.1
    profile=$("$ctl" --virtual="$mouse" get Profile 2>&1)
    [ "$profile" = "$2" ] && [ "$3" != 0 ] && [ "$(($(writes) - before))" -ge "$3" ] && break
  done
  sleep 0.3
  now=$(writes)
  if [ "$profile" != "$2" ] || [ "$((now - before))" != "$3" ]; then
    echo "FAIL: window $1: $profile, $((now - before)) writes (expected Profile $2, $3 writes)"
    failed=1
  else
    echo "ok: window $1: Profile $profile, $3 writes"
  fi
}
step "$a" 1 5   # alpha: profile 2
step "$b" 2 5   # beta: profile 3 (the rule's "Beta" in another case)
step "$b" 2 0   # the same again: nothing is sent
step 0 2 0      # no window in front: the profile stays
step "$a" 1 5
[ "$failed" = 0 ] || { cat "$home/out"; exit 1; }
