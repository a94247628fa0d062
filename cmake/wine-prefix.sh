#!/bin/sh
# Makes the Wine prefix the Windows tests run in (once per build folder), with the crash dialog off so
# that a crashing test ends instead of waiting for a click, and registers the given COM server DLLs.
# Usage: wine-prefix.sh <prefix folder> [server.dll ...]
set -eu
prefix=$1
shift
unset DISPLAY
export WINEPREFIX="$prefix" WINEDEBUG=-all
# No .NET or HTML engine is needed, and without these Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$prefix/.kkt-ready" ]; then
    mkdir -p "$prefix"
    wine wineboot --init >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
    touch "$prefix/.kkt-ready"
fi
for dll in "$@"; do
    wine regsvr32 /s "$(winepath -w "$dll")"
done
wineserver -w
