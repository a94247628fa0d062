#!/bin/sh
# Installs the user-mode emulator of the 32-bit processor that cmake/wine-emulated.sh runs Wine's 32-bit
# loader under, where the kernel starts no 32-bit Linux program (some virtual machines). It must be QEMU
# 9.1 or later: the 7.2 of Debian 12 spends most of a minute in every 32-bit Wine process's start,
# reserving its address space, and a newer one well under a second. On Debian 12 that is the qemu-user of
# the distribution's own backports, signed by its archive key and pinned there by the backports' own
# default, so nothing else is taken from them.
# Run as root, where the packages are installed (scripts/packages.sh calls it). Does nothing where the
# 32-bit loader starts, or where the emulator is already installed.
# Usage: wine-emulator.sh
set -eu
loader32=/usr/lib/wine/wine
emulator=/usr/bin/qemu-i386
if [ -x "$loader32" ] && "$loader32" --version >/dev/null 2>&1; then
    exit 0
fi
[ -x "$emulator" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "32-bit Wine under emulation: $emulator (Debian package qemu-user, 9.1 or later) must be installed," \
        "which needs root: run $0 as root" >&2
    exit 1
fi
. /etc/os-release
release=
if [ "${VERSION_CODENAME:-}" = bookworm ]; then
    release=bookworm-backports
    cat >/etc/apt/sources.list.d/kktreg-bookworm-backports.sources <<'SOURCES'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
fi
apt-get update -qq
# Without the recommended binfmt package: the emulator is bound to 32-bit programs only inside
# wine-emulated.sh's own namespace, never for the whole machine.
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ${release:+-t "$release"} qemu-user
echo "32-bit Wine under emulation: installed $("$emulator" --version | head -n 1)"
