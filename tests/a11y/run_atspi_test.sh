#!/usr/bin/env bash
# Runs the AT-SPI window test in a D-Bus session of its own. Exits 77 (skipped) with the reason when
# a tool it needs is missing (scripts/install-deps.sh installs them all).
set -u
program=${1:?usage: run_atspi_test.sh PATH-TO-tkmv745x}
here=$(cd "$(dirname "$0")" && pwd)
# Debian's Python, which the python3-pyatspi package installs into (not one found first on PATH).
py=/usr/bin/python3
[ -x "$py" ] || py=python3
missing=()
command -v Xvfb >/dev/null || missing+=("Xvfb (xvfb)")
command -v dbus-run-session >/dev/null || missing+=("dbus-run-session (dbus-bin)")
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=("at-spi-bus-launcher (at-spi2-core)")
"$py" -c 'import pyatspi' 2>/dev/null || missing+=("pyatspi (python3-pyatspi)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: the AT-SPI test needs: ${missing[*]}; scripts/install-deps.sh installs them"
  exit 77
fi
exec dbus-run-session -- "$py" "$here/atspi_window_test.py" "$program"
