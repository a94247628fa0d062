#!/bin/sh
# Lets the 64-bit Wine run 32-bit Windows programs where the kernel starts no 32-bit Linux program (some
# virtual machines): there Debian's 32-bit loader (/usr/lib/wine/wine) cannot start, and wine64 runs a
# 32-bit program in its WoW64 mode instead, provided the 32-bit PE libraries lie in the wine/i386-windows
# folder of its own library folder. Debian's wine32:i386 installs them in the i386 library folder: a link
# per file puts each where wine64 looks, and an upgrade of wine32 changes the files behind the links.
# Run as root, where the packages are installed (scripts/packages.sh calls it). Does nothing where the
# 32-bit loader starts (it serves 32-bit programs there), or without wine64 or wine32.
# Usage: wine-wow64-libraries.sh
set -eu
loader32=/usr/lib/wine/wine
from=/usr/lib/i386-linux-gnu/wine/i386-windows
to=/usr/lib/x86_64-linux-gnu/wine/i386-windows

if [ -x "$loader32" ] && "$loader32" --version >/dev/null 2>&1; then
    exit 0
fi
[ -x /usr/lib/wine/wine64 ] && [ -d "$from" ] || exit 0

# Nothing to do, and nothing that needs root, once every library has its link.
missing=0
for library in "$from"/*; do
    [ -e "$to/$(basename "$library")" ] || missing=$((missing + 1))
done
[ "$missing" -gt 0 ] || exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "wine64 WoW64 mode: the 32-bit Wine libraries must be linked into $to, which needs root:" \
        "run $0 as root" >&2
    exit 1
fi
mkdir -p "$to"
linked=0
for library in "$from"/*; do
    target="$to/$(basename "$library")"
    # A file of the same name that is not one of our links belongs to someone else: it stays.
    if [ -e "$target" ] || [ -L "$target" ]; then
        if [ -L "$target" ] && [ "$(readlink "$target")" != "$library" ]; then
            ln -sfn "$library" "$target"
        fi
        continue
    fi
    ln -s "$library" "$target"
    linked=$((linked + 1))
done
# Links whose library a newer wine32 no longer ships.
for link in "$to"/*; do
    if [ -L "$link" ] && [ ! -e "$link" ]; then
        case "$(readlink "$link")" in "$from"/*) rm -f "$link" ;; esac
    fi
done
echo "wine64 WoW64 mode: linked $linked 32-bit Wine libraries into $to"
