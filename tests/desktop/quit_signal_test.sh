#!/usr/bin/env bash
# A logout's SIGTERM ends the background program as its Quit does: a command handed over that
# is still running (a reset: whole-image writes and the mouse's restart) is finished and
# answered, the virtual mouse's EEPROM file keeps every change, the command channel's socket is
# removed, and the exit code is 0.
#
#   quit_signal_test.sh TKMV745X TKMVCTL
set -uo pipefail
window=$1
ctl=$2
home=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
  XDG_STATE_HOME=$home/state QT_QPA_PLATFORM=offscreen
mouse=$home/mouse.bin
socket=$XDG_RUNTIME_DIR/tkmv745x/command.socket
failed=0
fail() { echo "FAILED: $*"; failed=1; }

"$window" --virtual="$mouse" --background >"$home/out" 2>&1 & program=$!; pids+=($program)
for _ in $(seq 100); do
  [ -S "$socket" ] && "$ctl" --virtual="$mouse" get Profile >/dev/null 2>&1 && break
  sleep 0.1
done
[ -S "$socket" ] || { echo "the program did not listen"; cat "$home/out"; exit 1; }

"$ctl" --virtual="$mouse" cpi set 2 3200 >/dev/null || fail "cpi set"
"$ctl" --virtual="$mouse" reset 2 >"$home/reset" 2>&1 & reset=$!; pids+=($reset)
sleep 0.3
kill -TERM "$program"
wait "$reset"; reset_rc=$?
wait "$program"; program_rc=$?
[ "$reset_rc" = 0 ] || fail "the reset handed over was not finished (exit $reset_rc): $(cat "$home/reset")"
[ "$program_rc" = 0 ] || fail "the program ended with $program_rc: $(cat "$home/out")"
[ -e "$socket" ] && fail "the socket was left behind"

# The program is gone: tkmvctl reads the EEPROM file itself. The reset restored the defaults of
# image 2 after the CPI change; the file holds the reset's result, not a half-written image.
"$ctl" --virtual="$mouse" info >/dev/null 2>&1 || fail "the EEPROM file does not read as a mouse"
"$ctl" --virtual="$mouse" --json history >"$home/history" 2>&1 || fail "history"
grep -q 'Restore defaults' "$home/history" || fail "no snapshot of the reset: $(cat "$home/history")"

[ $failed = 0 ] && echo "passed"
exit $failed
