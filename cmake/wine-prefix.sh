#!/bin/sh
# Makes the Wine prefix the Windows tests run in (once per build folder and Wine installation), with the
# crash dialog off so that a crashing test ends instead of waiting for a click, the designed fonts mapped
# to the metric-compatible faces this machine has, and registers the given COM server DLLs.
# Usage: wine-prefix.sh <prefix folder> [server.dll ...]
set -eu
prefix=$1
shift
. "$(dirname "$0")/wine-env.sh"
unset DISPLAY
export WINEPREFIX="$prefix" WINEDEBUG=-all
# No .NET or HTML engine is needed, and without these Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="

# A prefix remembers the Wine that made it: one made before 32-bit Wine was installed starts no 32-bit
# program ("could not load kernel32.dll"), so a prefix of another installation is made again.
wine_key() {
    {
        "$KKT_WINE" --version
        echo "32-bit: $KKT_WINE_RUNS_32BIT"
        dpkg-query -W 'wine*' 'libwine*' 2>/dev/null || true
        ls -d /usr/lib/wine /usr/lib/*/wine/*-windows 2>/dev/null || true
    } | cksum | cut -d' ' -f1
}
key=$(wine_key)
if [ -f "$prefix/.kkt-ready" ] && [ "$(cat "$prefix/.kkt-ready")" != "$key" ]; then
    echo "Wine prefix $prefix was made by another Wine installation: making it again"
    "${WINESERVER:-wineserver}" -k 2>/dev/null || true
    rm -rf "$prefix"
fi

if [ ! -f "$prefix/.kkt-ready" ]; then
    mkdir -p "$prefix"
    "$KKT_WINE" wineboot --init >/dev/null 2>&1
    "$KKT_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
    # Windows draws the forms in Tahoma and the reports in Courier New; Wine has neither, and without a
    # replacement it picks a serif face for one and a proportional one for the other.
    "$KKT_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Tahoma /t REG_SZ /d 'Liberation Sans' /f >/dev/null
    "$KKT_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ /d 'Liberation Mono' /f >/dev/null
    echo "$key" >"$prefix/.kkt-ready"
fi
for dll in "$@"; do
    "$KKT_WINE" regsvr32 /s "$(printf 'Z:%s' "$(realpath "$dll")" | tr / '\\')"
done
"${WINESERVER:-wineserver}" -w
