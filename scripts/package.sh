#!/usr/bin/env bash
# package.sh [build-dir]: builds the project (default: build-package) and makes its Debian package
# there; prints the package's path. A build directory that is already built is only packed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-package}
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTKMV_BUILD_TESTS=OFF \
    -DTKMV_HARDENING=ON >&2
fi
cmake --build "$dir" --parallel "$(nproc)" >&2
rm -f "$dir"/package/*.deb
(cd "$dir" && cpack -G DEB >&2)
ls "$dir"/package/*.deb
