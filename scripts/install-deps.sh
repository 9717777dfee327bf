#!/usr/bin/env bash
# Installs everything the project needs on a fresh Debian 12 machine (as root, or through sudo).
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-dev llvm
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libpng-dev zlib1g-dev libudev-dev libtomlplusplus-dev nlohmann-json3-dev duktape-dev
  libglib2.0-dev gsettings-desktop-schemas
  qt6-base-dev libgl-dev libxcb-xinput-dev
  xvfb xauth fonts-noto-cjk x11-utils xdotool
  at-spi2-core python3-pyatspi dbus-daemon
  help2man appstream desktop-file-utils bash-completion man-db lintian
)
if [ "${TKMV_WITH_E2E:-0}" = 1 ]; then
  packages+=(qemu-system-x86 busybox-static cpio)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
