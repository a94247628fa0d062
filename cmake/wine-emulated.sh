#!/bin/sh
# Runs Wine where the kernel starts no 32-bit program at all, and no 32-bit code runs in a 64-bit process
# either (some virtual machines): every 32-bit Linux program Wine starts, its 32-bit loader first, runs
# under QEMU's qemu-i386, a user-mode emulator of the 32-bit processor. The emulator is bound to
# 32-bit programs in a binfmt_misc of this command's own (a new user and mount namespace; Linux 6.7 and
# later allow one there), so nothing else on the machine is affected: 64-bit programs, Wine's own among
# them, run natively. The namespace maps the user to root, who alone may bind an emulator in it; a Wine
# process finds its server by its user, so those inside share the server of root's processes outside.
# Usage: wine-emulated.sh [Wine's arguments...]   (as `wine` is used; see wine-env.sh)
set -eu
emulator=/usr/bin/qemu-i386
# 32-bit little-endian ELF programs and libraries of the i386 machine (the kernel reads the \x escapes).
rule=':kkt-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
rule="$rule:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:$emulator:F"
if [ ! -x "$emulator" ]; then
    echo "wine-emulated: $emulator is not installed (Debian package qemu-user, 9.1 or later;" \
        "scripts/wine-emulator.sh installs it)" >&2
    exit 126
fi
# The emulated processor: one with SSE4.2 and no AVX. The emulator's default one offers AVX2, whose masked
# moves (vpmaskmovd, in Qt's AVX2 image blending) it then refuses as illegal instructions in 32-bit code;
# the 64-bit stage runs those on the real processor.
export QEMU_CPU=Nehalem-v1
exec unshare --user --map-root-user --mount sh -c '
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null &&
        printf "%s" "$1" >/proc/sys/fs/binfmt_misc/register 2>/dev/null || {
        echo "wine-emulated: no binfmt_misc of our own could bind the emulator to 32-bit programs" \
            "(it needs Linux 6.7 or later and the user root)" >&2
        exit 126
    }
    shift
    exec /usr/lib/wine/wine64 "$@"' sh "$rule" "$@"
