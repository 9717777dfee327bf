#!/usr/bin/env bash
# End-to-end suite over the real Linux HID stack. Builds static tkmvctl, the uhid mouse adapter and
# the in-guest driver (or takes them from a build tree, with their shared libraries); takes a stock Debian kernel and its HID modules (downloaded once, cached in
# the build tree); packs an initramfs with busybox; boots qemu with no network under a hard time
# limit; runs the whole suite in one boot. Exit status 0 only when every check passed.
#
# Usage: tests/e2e/run-vm.sh [CHECK...]      (no CHECK: the whole suite)
#        tests/e2e/run-vm.sh figures   (timings of the restart and arrival paths, not checks)
# Environment: TKMV_E2E_BUILD (build dir, default <repo>/build-e2e),
#              TKMV_E2E_TIMEOUT (seconds for the VM, default 300),
#              TKMV_E2E_PROGRAMS (a build tree with the tests, whose programs are
#              taken instead of building static ones; scripts/test.sh passes build-test),
#              TKMV_E2E_BEFORE (a static tkmvctl of an older tree, timed beside the current one
#              by "figures")
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${TKMV_E2E_BUILD:-$root/build-e2e}
vm=$build/vm
cache=$vm/cache
limit=${TKMV_E2E_TIMEOUT:-300}
started=$(date +%s)

fail() {
  echo "e2e: FAILED: $*" >&2
  exit 1
}
step() { echo "e2e: [$(( $(date +%s) - started ))s] $*"; }

mkdir -p "$cache"

# --- tools ----------------------------------------------------------------------------------
need=()
command -v qemu-system-x86_64 >/dev/null || need+=(qemu-system-x86)
dpkg-query -W -f='${Status}' busybox-static 2>/dev/null | grep -q "install ok installed" \
  || need+=(busybox-static)
command -v cpio >/dev/null || need+=(cpio)
if [ ${#need[@]} -gt 0 ]; then
  step "installing ${need[*]}"
  [ "$(id -u)" = 0 ] || fail "missing packages ${need[*]} (run as root or install them)"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || fail "apt-get update failed"
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null \
    || fail "cannot install ${need[*]}"
fi
busybox=$(command -v busybox || true)
[ -n "$busybox" ] || busybox=/bin/busybox
[ -x "$busybox" ] || fail "busybox not found"

# --- guest kernel and modules -----------------------------------------------------------------
kpkg=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/{print $2; exit}')
if [ -z "$kpkg" ]; then
  apt-get update -qq >/dev/null 2>&1 || true
  kpkg=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/{print $2; exit}')
fi
if [ -z "$kpkg" ]; then
  # No package lists reachable: fall back to a kernel package cached earlier.
  kpkg=$(cd "$cache" && ls -1 linux-image-*.deb 2>/dev/null | tail -1 | sed 's/_.*//')
fi
[ -n "$kpkg" ] || fail "cannot name the Debian kernel package (apt-cache depends linux-image-amd64)"
kdir=$cache/$kpkg
if [ ! -f "$kdir/ready" ]; then
  deb=$(ls -1 "$cache/${kpkg}"_*.deb 2>/dev/null | tail -1 || true)
  if [ -z "$deb" ]; then
    step "downloading $kpkg"
    (cd "$cache" && apt-get download "$kpkg" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
    deb=$(ls -1 "$cache/${kpkg}"_*.deb 2>/dev/null | tail -1 || true)
    [ -n "$deb" ] || fail "apt-get download $kpkg failed"
  fi
  step "unpacking $(basename "$deb")"
  rm -rf "$kdir" && mkdir -p "$kdir/x" "$kdir/modules"
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$kdir/x" --wildcards './boot/vmlinuz-*' \
    '*/drivers/hid/hid.ko*' '*/drivers/hid/hid-generic.ko*' '*/drivers/hid/uhid.ko*' \
    || fail "cannot unpack $deb"
  vmlinuz=$(ls -1 "$kdir"/x/boot/vmlinuz-* | head -1)
  cp "$vmlinuz" "$kdir/bzImage"
  # The uncompressed kernel boots through its PVH entry, which skips the decompression (seconds
  # under emulation). Find the compressed payload inside the bzImage and unpack it.
  for magic in '\xfd7zXZ\x00' '\x28\xb5\x2f\xfd' '\x1f\x8b\x08'; do
    off=$(LC_ALL=C grep -aboP "$magic" "$vmlinuz" 2>/dev/null | head -1 | cut -d: -f1 || true)
    [ -n "$off" ] || continue
    case $magic in
      *7zXZ*) dec="xz -dc" ;;
      *b5*) dec="zstd -dc" ;;
      *) dec="gzip -dc" ;;
    esac
    tail -c +$((off + 1)) "$vmlinuz" | $dec >"$kdir/vmlinux" 2>/dev/null || true
    if [ "$(head -c 4 "$kdir/vmlinux" | od -An -c | tr -d ' ')" = '177ELF' ]; then break; fi
    rm -f "$kdir/vmlinux"
  done
  for m in hid hid-generic uhid; do
    f=$(find "$kdir/x" -name "$m.ko*" | head -1)
    [ -n "$f" ] || fail "module $m not in $deb"
    case $f in
      *.xz) xz -dc "$f" >"$kdir/modules/$m.ko" ;;
      *.zst) zstd -qdc "$f" >"$kdir/modules/$m.ko" ;;
      *.gz) gzip -dc "$f" >"$kdir/modules/$m.ko" ;;
      *) cp "$f" "$kdir/modules/$m.ko" ;;
    esac
  done
  # There is no modules.dep in the package: the load order hid, hid-generic, uhid must satisfy
  # the modules' own dependency lists.
  loaded=""
  for m in hid hid-generic uhid; do
    deps=$(tr '\0' '\n' <"$kdir/modules/$m.ko" | sed -n 's/^depends=//p' | head -1 | tr ',' ' ')
    for d in $deps; do
      case " $loaded " in *" ${d//_/-} "* | *" $d "*) ;; *) fail "$m needs $d, which is not loaded before it" ;; esac
    done
    loaded="$loaded $m"
  done
  rm -rf "$kdir/x"
  touch "$kdir/ready"
fi
kernel=$kdir/vmlinux
[ -f "$kernel" ] || kernel=$kdir/bzImage

# --- programs ---------------------------------------------------------------------------------
targets=(tkmv-uhid-mouse tkmv-e2e tkmvctl)
programs=()
if [ -n "${TKMV_E2E_PROGRAMS:-}" ]; then
  # The programs of a normal build tree, taken into the VM with their shared libraries: no second
  # compile of the project where one build already made them.
  step "taking the programs of $TKMV_E2E_PROGRAMS"
  for t in "${targets[@]}" tkmv-udev-probe; do
    f=$(find "$TKMV_E2E_PROGRAMS/src" "$TKMV_E2E_PROGRAMS/tests/e2e" -name "$t" -type f -perm -u+x \
        2>/dev/null | head -1)
    [ -n "$f" ] || fail "program $t not found in $TKMV_E2E_PROGRAMS (a build with the tests?)"
    programs+=("$f")
  done
else
  step "building static programs"
  sbuild=$build/static
  if [ ! -f "$sbuild/build.ninja" ]; then
    cmake -S "$here" -B "$sbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DTKMV_STATIC=ON \
      -DTKMV_BUILD_GUI=OFF -DTKMV_BUILD_TESTS=OFF >"$vm/cmake.log" 2>&1 \
      || { cat "$vm/cmake.log"; fail "cmake configure failed"; }
  fi
  cmake --build "$sbuild" --parallel 2 --target "${targets[@]}" >"$vm/build.log" 2>&1 \
    || { tail -50 "$vm/build.log"; fail "build failed"; }
  # The device watch as the normal build has it (libudev), in a program that takes its shared
  # libraries into the VM.
  dbuild=$build/dynamic
  if [ ! -f "$dbuild/build.ninja" ]; then
    cmake -S "$here" -B "$dbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTKMV_E2E_STATIC=OFF \
      -DTKMV_BUILD_GUI=OFF -DTKMV_BUILD_TESTS=OFF >"$vm/cmake-dynamic.log" 2>&1 \
      || { cat "$vm/cmake-dynamic.log"; fail "cmake configure (shared libraries) failed"; }
  fi
  cmake --build "$dbuild" --parallel 2 --target tkmv-udev-probe >>"$vm/build.log" 2>&1 \
    || { tail -50 "$vm/build.log"; fail "build failed"; }
  for t in "${targets[@]}"; do
    f=$(find "$sbuild" -name "$t" -type f -perm -u+x | head -1)
    [ -n "$f" ] || fail "built program $t not found"
    programs+=("$f")
  done
  probe=$(find "$dbuild" -name tkmv-udev-probe -type f -perm -u+x | head -1)
  [ -n "$probe" ] || fail "built program tkmv-udev-probe not found"
  programs+=("$probe")
fi

# --- initramfs --------------------------------------------------------------------------------
step "packing the initramfs"
rootfs=$vm/rootfs
rm -rf "$rootfs"
mkdir -p "$rootfs"/{bin,dev,proc,sys,tmp,lib/modules}
cp "$busybox" "$rootfs/bin/busybox"
for f in "${programs[@]}"; do
  strip -o "$rootfs/bin/$(basename "$f")" "$f" || fail "cannot strip $f"
  # Its shared libraries and the loader, at the paths the program asks for (none when static).
  for lib in $(ldd "$f" 2>/dev/null | grep -o '/[^ ]*' || true); do
    [ -e "$rootfs$lib" ] && continue
    mkdir -p "$rootfs$(dirname "$lib")"
    cp -L "$lib" "$rootfs$lib" || fail "cannot copy $lib"
  done
done
if [ -n "${TKMV_E2E_BEFORE:-}" ]; then
  strip -o "$rootfs/bin/tkmvctl-before" "$TKMV_E2E_BEFORE" || fail "cannot take $TKMV_E2E_BEFORE"
fi
cp "$kdir"/modules/*.ko "$rootfs/lib/modules/"
cat >"$rootfs/init" <<EOF
#!/bin/busybox sh
/bin/busybox --install -s /bin
echo
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
for m in hid hid-generic uhid; do
  insmod /lib/modules/\$m.ko || echo "E2E-RESULT: FAIL (insmod \$m)"
done
echo "e2e: guest up after \$(cut -d' ' -f1 /proc/uptime) s"
if /bin/tkmv-e2e --bin /bin --work /tmp/e2e $*; then
  echo "E2E-RESULT: PASS"
else
  echo "E2E-RESULT: FAIL"
fi
sync
poweroff -f
EOF
chmod +x "$rootfs/init"
(cd "$rootfs" && find . | cpio -o -H newc --quiet >"$vm/initramfs.cpio") || fail "cpio failed"

# --- boot -------------------------------------------------------------------------------------
accel=(-accel tcg -cpu qemu64)
# KVM only with a normal KVM module: a paravirtual flavour cannot boot a stock kernel.
if { [ -d /sys/module/kvm_intel ] || [ -d /sys/module/kvm_amd ]; } && [ -w /dev/kvm ]; then
  accel=(-accel kvm -cpu host)
fi
step "booting $(basename "$kernel") (${accel[1]}, limit ${limit}s)"
log=$vm/console.log
set +e
timeout --kill-after=5 "$limit" qemu-system-x86_64 "${accel[@]}" -smp 1 -m 512 \
  -nographic -no-reboot -nic none \
  -kernel "$kernel" -initrd "$vm/initramfs.cpio" \
  -append "console=ttyS0 quiet loglevel=3 panic=-1 oops=panic" </dev/null 2>&1 \
  | tr -d '\r' | tee "$log" | grep --line-buffered -E '^(e2e|PASS|FAIL|info|E2E-RESULT|  )'
status=${PIPESTATUS[0]}
set -e
step "VM ended (qemu status $status)"
if grep -q '^E2E-RESULT: PASS' "$log"; then
  echo "e2e: passed"
  exit 0
fi
if grep -q '^E2E-RESULT: FAIL' "$log"; then
  fail "checks failed in the VM (console log: $log)"
fi
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
  tail -20 "$log"
  fail "the VM did not finish within ${limit}s (console log: $log)"
fi
tail -20 "$log"
fail "the VM ended without a result (qemu status $status; console log: $log)"
