#!/usr/bin/env bash
# Installs the dependencies, builds, and starts the tool on the built-in virtual mouse.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTKMV_BUILD_TESTS=OFF \
  -DTKMV_HARDENING=ON
exec "$root/build/src/app/tkmv745x" --virtual "$@"
