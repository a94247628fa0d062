#!/bin/sh
# Makes the Wine prefix the Windows tests run in (once per build folder and Wine installation), with the
# crash dialog off so that a crashing test ends instead of waiting for a click, the designed fonts mapped
# to the metric-compatible faces this machine has, reporting the Windows that KKT_WINE_WINDOWS names
# (wine-env.sh: win10 or win7), and registers the given COM servers: a DLL with regsvr32, a local server
# (an EXE) by its own "/RegServer".
# Usage: wine-prefix.sh <prefix folder> [server.dll|server.exe ...]
set -eu
prefix=$1
shift
. "$(dirname "$0")/wine-env.sh"
unset DISPLAY
export WINEPREFIX="$prefix" WINEDEBUG=-all
# No .NET or HTML engine is needed, and without these Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$prefix")"
kkt_wine_take_turn "$prefix"
trap 'kkt_wine_end_server "$prefix"' EXIT

# A prefix remembers the Wine that made it: one made before 32-bit Wine was installed starts no 32-bit
# program ("could not load kernel32.dll"), and one made by the 32-bit loader differs from one wine64 made
# in WoW64 mode, so a prefix of another installation, mode (or made by another version of this script)
# is made again.
wine_key() {
    {
        "$KKT_WINE" --version
        echo "32-bit programs: $KKT_WINE_MODE"
        echo "Windows: $KKT_WINE_WINDOWS"
        # and the recipe of the prefix itself
        cat "$0"
        dpkg-query -W 'wine*' 'libwine*' 2>/dev/null || true
        ls -d /usr/lib/wine /usr/lib/*/wine/*-windows 2>/dev/null || true
    } | cksum | cut -d' ' -f1
}
key=$(wine_key)
if [ -f "$prefix/.kkt-ready" ] && [ "$(cat "$prefix/.kkt-ready")" != "$key" ]; then
    echo "Wine prefix $prefix was made by another Wine installation, mode, Windows version or recipe: making it again"
    "${WINESERVER:-wineserver}" -k 2>/dev/null || true
    rm -rf "$prefix"
fi

# Making a prefix takes Wine a while (minutes where 32-bit programs run under an emulator), and the
# tests of a build make several, each fresh: the first one made of an installation and recipe is kept
# as a template, and the others are copies of it, made before any COM server is registered.
templates=${KKT_WINE_TEMPLATES:-${XDG_CACHE_HOME:-$HOME/.cache}/kktreg/wine-prefixes}
template="$templates/$key"
make_prefix() {
    mkdir -p "$1"
    WINEPREFIX="$1" "$KKT_WINE" wineboot --init >/dev/null 2>&1
    # The crash dialog off, so that a crashing program ends instead of waiting for a click. Windows draws
    # the forms in Tahoma, the task list in Arial and the reports in Courier New; Wine has none of them,
    # and without a replacement it picks a serif face for the first two and a proportional one for the
    # reports: the Liberation faces are metric-compatible stand-ins. Smoothed text as Windows draws it by
    # default: Wine's unsmoothed small faces lose strokes (a 0 comes out as an X).
    # One import for all the settings: every start of a Wine tool costs a second or two.
    settings="$1/kkt-settings.reg"
    cat >"$settings" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Tahoma"="Liberation Sans"
"Arial"="Liberation Sans"
"Courier New"="Liberation Mono"

[HKEY_CURRENT_USER\Control Panel\Desktop]
"FontSmoothing"="2"
"FontSmoothingType"=dword:00000001
"FontSmoothingGamma"=dword:00000578
REG
    # The Windows version every program of the prefix is told, as winecfg -v sets it.
    printf '\n[HKEY_CURRENT_USER\\Software\\Wine]\n"Version"="%s"\n' "$KKT_WINE_WINDOWS" >>"$settings"
    WINEPREFIX="$1" "$KKT_WINE" regedit /S "$(printf 'Z:%s' "$settings" | tr / '\\')"
    WINEPREFIX="$1" "${WINESERVER:-wineserver}" -w
    echo "$key" >"$1/.kkt-ready"
}
if [ ! -f "$prefix/.kkt-ready" ]; then
    mkdir -p "$templates"
    (
        # One maker of a template at a time; the others wait for it and copy it.
        exec 8>"$template.lock"
        flock 8
        touch "$template.lock"
        if [ ! -f "$template/.kkt-ready" ]; then
            rm -rf "$template" "$template.new"
            make_prefix "$template.new"
            kkt_wine_end_server "$template.new"
            mv "$template.new" "$template"
        fi
        # Templates of other installations and recipes go once unused for a day (each is some 1 GB).
        find "$templates" -maxdepth 1 -name '*.lock' -mmin +1440 | while read -r unused; do
            rm -rf "${unused%.lock}" "$unused"
        done
    )
    rm -rf "$prefix"
    cp -a "$template" "$prefix"
fi
for server in "$@"; do
    path=$(printf 'Z:%s' "$(realpath "$server")" | tr / '\\')
    case "$server" in
    *.exe) "$KKT_WINE" "$path" /RegServer ;;
    *) "$KKT_WINE" regsvr32 /s "$path" ;;
    esac
done
