#!/usr/bin/env bash
# package-test.sh <build-dir>: makes the Debian package from an already built tree, checks its
# contents, metadata and hardening, runs lintian on it, installs it with apt, runs both programs
# from it on the virtual mouse, removes it and checks that nothing of it is left. Needs root (or
# sudo) and lintian.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
fail() { echo "package-test: $*" >&2; exit 1; }

deb=$(realpath "$("$root/scripts/package.sh" "$dir")")
[ -f "$deb" ] || fail "no package made"
name=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
echo "$deb: $name $version"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks the Qt libraries: $depends"

# Contents: everything a system installation has, in the places the system reads them from.
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
for path in /usr/bin/tkmvctl /usr/bin/tkmv745x /usr/lib/udev/rules.d/70-tkmv745x.rules \
            /usr/share/applications/tkmv745x.desktop \
            /usr/share/dbus-1/interfaces/org.tkmv745x.Mouse.xml \
            /usr/share/icons/hicolor/16x16/apps/tkmv745x.png \
            /usr/share/icons/hicolor/48x48/apps/tkmv745x.png \
            /usr/share/icons/hicolor/256x256/apps/tkmv745x.png \
            /usr/share/man/man1/tkmvctl.1.gz /usr/share/man/man1/tkmv745x.1.gz \
            /usr/share/bash-completion/completions/tkmvctl \
            /usr/share/zsh/vendor-completions/_tkmvctl \
            /usr/share/doc/tkmv745x/copyright /usr/share/doc/tkmv745x/changelog.Debian.gz; do
  grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
metainfo=$(grep -x '/usr/share/metainfo/.*\.metainfo\.xml' <<<"$contents") || fail "no metainfo"
# In /etc only the autostart entry, as a conffile.
autostart=/etc/xdg/autostart/tkmv745x-background.desktop
grep -qx "$autostart" <<<"$contents" || fail "the package lacks $autostart"
if grep '^/etc/.*[^/]$' <<<"$contents" | grep -qvx "$autostart"; then
  fail "the package puts files into /etc besides the autostart entry"
fi
dpkg-deb -I "$deb" conffiles | grep -qx "$autostart" || fail "$autostart is not a conffile"

# Metadata: the validator is run without the network (the screenshots are web addresses).
extract=$(mktemp -d)
trap 'rm -rf "$extract"' EXIT
dpkg-deb -x "$deb" "$extract"
appstreamcli validate --no-net "$extract$metainfo"
for page in tkmvctl tkmv745x; do
  warnings=$(MANWIDTH=80 man --warnings -l "$extract/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page $page: $warnings"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$extract/usr/share/applications/tkmv745x.desktop"
  desktop-file-validate "$extract$autostart"
fi

# Hardened programs: position-independent, read-only relocations bound at start, stack protector
# and fortified C library calls (the flags of cmake/TkmvHardening.cmake).
for program in tkmvctl tkmv745x; do
  elf=$extract/usr/bin/$program
  readelf -hW "$elf" | grep -q 'Type: *DYN' || fail "$program is not position-independent"
  readelf -lW "$elf" | grep -q 'GNU_RELRO' || fail "$program has no read-only relocations"
  readelf -dW "$elf" | grep -Eq 'BIND_NOW|FLAGS_1.* NOW' || fail "$program is not bound at start"
  symbols=$(readelf --dyn-syms -W "$elf")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
  grep -Eq ' __[a-z]+_chk(@|$)' <<<"$symbols" || fail "$program has no fortified functions"
done

# Debian's own checker: no error and no warning. Informational tags may stay only when
# packaging/deb/lintian-info names them with the reason; tags that are wrong for this package are
# overridden in packaging/deb/lintian-overrides (installed with it), the reason beside each.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh installs it)"
# Exit status 2: an error or a warning; anything else but 0: lintian itself failed.
status=0
tags=$(lintian --display-info --tag-display-limit 0 --fail-on error,warning "$deb" 2>&1) || status=$?
echo "$tags"
[ "$status" = 0 ] || fail "lintian reports errors or warnings, or failed (exit status $status)"
named=$(sed -n 's/^\([a-z0-9][a-z0-9-]*\):.*/\1/p' "$root/packaging/deb/lintian-info")
while read -r tag; do
  [ -n "$tag" ] || continue
  grep -qx "$tag" <<<"$named" || fail "lintian tag $tag is not named in packaging/deb/lintian-info"
done < <(sed -n 's/^I: [^ ]*: \([^ ]*\).*/\1/p' <<<"$tags" | sort -u)

# Install as a user does, with the dependencies from the archive.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb"
installed=$(dpkg-query -L "$name")
[ "$(/usr/bin/tkmvctl --version)" = "tkmvctl ${version%-*}" ] || fail "tkmvctl --version"
[ "$(/usr/bin/tkmv745x --version)" = "tkmv745x ${version%-*}" ] || fail "tkmv745x --version"
info=$(/usr/bin/tkmvctl --virtual info) || fail "tkmvctl --virtual info failed"
grep -q '^usb ids *D1E4:4A62' <<<"$info" || fail "tkmvctl --virtual info printed: $info"
# The window on the virtual mouse, ended once it has painted itself.
probe=$(cd "$extract" && QT_QPA_PLATFORM=offscreen TKMV_STARTUP_PROBE=quit \
          XDG_RUNTIME_DIR="$extract" timeout 60 /usr/bin/tkmv745x --virtual 2>&1) ||
  fail "the window did not start: $probe"
grep -q '^first-paint-ms' <<<"$probe" || fail "the window did not paint: $probe"
# Completion: commands and field names come from the installed program.
if [ -f /usr/share/bash-completion/bash_completion ]; then
  completed=$(bash -c '
    source /usr/share/bash-completion/bash_completion
    source /usr/share/bash-completion/completions/tkmvctl
    complete_words() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"
                       COMP_POINT=${#COMP_LINE}; COMPREPLY=(); _tkmvctl; echo "${COMPREPLY[*]}"; }
    complete_words tkmvctl as; complete_words tkmvctl --virtual get StepT')
  [ "$completed" = $'assign\nStepTime' ] || fail "completion gave: $completed"
fi

# Remove it: nothing of the package may stay.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get purge -y "$name"
if dpkg-query -W "$name" >/dev/null 2>&1; then fail "$name is still known to dpkg"; fi
left=""
while IFS= read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then left+="$path "; fi
done <<<"$installed"
[ -z "$left" ] || fail "left behind: $left"
for d in /usr/share/tkmv745x /usr/share/doc/tkmv745x; do
  [ ! -e "$d" ] || fail "left behind: $d"
done
echo "package-test: $name $version built, installed, run and removed"
